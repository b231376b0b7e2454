#include "parts.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace gloop {

void* loadPartSymbol(const char* file, const char* name, std::string& error) {
  // The program's own folder: a part found through the library path or the working directory
  // could be another build's, with other engine symbols than the ones it is bound to here.
  std::error_code failure;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", failure);
  if (failure) {
    error = "cannot find the program's folder (/proc/self/exe): " + failure.message();
    return nullptr;
  }
  const std::string path = (self.parent_path() / file).string();
  void* part = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (part == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : "cannot load " + path;
    return nullptr;
  }
  dlerror();
  void* symbol = dlsym(part, name);
  if (symbol == nullptr) {
    const char* reason = dlerror();
    error = reason != nullptr ? reason : path + " has no " + name;
  }
  return symbol;
}

}  // namespace gloop
