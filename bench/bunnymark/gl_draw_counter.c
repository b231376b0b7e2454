/* Counts the GL draw calls of a process, whoever makes them. Preloaded into a bunnymark peer
 * (LD_PRELOAD), it stands in for glDrawArrays and glDrawElements however the program reaches
 * them: linked directly (SFML), or looked up at run time through dlsym and
 * eglGetProcAddress / glXGetProcAddress (SDL loads its GL library that way). Every call is
 * counted and forwarded to the driver's own entry. The peer reads the count through
 * bunnymark_draw_calls(), which it finds with dlsym; without this library it reports n/a. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <string.h>

typedef unsigned int GLenum;
typedef int GLint;
typedef int GLsizei;
typedef void (*DrawArrays)(GLenum, GLint, GLsizei);
typedef void (*DrawElements)(GLenum, GLsizei, GLenum, const void*);
typedef void* (*GetProc)(const char*);
typedef void* (*Dlsym)(void*, const char*);

static unsigned long draws;
static DrawArrays driverDrawArrays;
static DrawElements driverDrawElements;
static GetProc driverEglGetProcAddress;
static GetProc driverGlxGetProcAddress;

unsigned long bunnymark_draw_calls(void) { return draws; }

static Dlsym realDlsym(void) {
  static Dlsym f;
  if (!f) f = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.34");
  if (!f) f = (Dlsym)dlvsym(RTLD_NEXT, "dlsym", "GLIBC_2.2.5");
  return f;
}

static void countedDrawArrays(GLenum mode, GLint first, GLsizei count) {
  ++draws;
  driverDrawArrays(mode, first, count);
}

static void countedDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  ++draws;
  driverDrawElements(mode, count, type, indices);
}

static void* countedEglGetProcAddress(const char* name);
static void* countedGlxGetProcAddress(const char* name);

void glDrawArrays(GLenum mode, GLint first, GLsizei count);
void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices);
void* eglGetProcAddress(const char* name);
void* glXGetProcAddressARB(const unsigned char* name);
void* glXGetProcAddress(const unsigned char* name);

/* True for this library's own entries, which a global lookup finds first. */
static int ours(void* f) {
  return f == (void*)glDrawArrays || f == (void*)glDrawElements || f == (void*)eglGetProcAddress ||
         f == (void*)glXGetProcAddressARB || f == (void*)glXGetProcAddress || f == (void*)countedDrawArrays ||
         f == (void*)countedDrawElements;
}

/* The stand-in for the entry `name` whose driver address is `real` (or `real` itself). */
static void* wrap(const char* name, void* real) {
  if (!name || !real || ours(real)) return real;
  if (strcmp(name, "glDrawArrays") == 0) {
    driverDrawArrays = (DrawArrays)real;
    return (void*)countedDrawArrays;
  }
  if (strcmp(name, "glDrawElements") == 0) {
    driverDrawElements = (DrawElements)real;
    return (void*)countedDrawElements;
  }
  if (strcmp(name, "eglGetProcAddress") == 0) {
    driverEglGetProcAddress = (GetProc)real;
    return (void*)countedEglGetProcAddress;
  }
  if (strcmp(name, "glXGetProcAddress") == 0 || strcmp(name, "glXGetProcAddressARB") == 0) {
    driverGlxGetProcAddress = (GetProc)real;
    return (void*)countedGlxGetProcAddress;
  }
  return real;
}

static void* countedEglGetProcAddress(const char* name) { return wrap(name, driverEglGetProcAddress(name)); }

static void* countedGlxGetProcAddress(const char* name) { return wrap(name, driverGlxGetProcAddress(name)); }

void* dlsym(void* handle, const char* name) { return wrap(name, realDlsym()(handle, name)); }

/* Programs that link the entries directly reach these. */
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (!driverDrawArrays) driverDrawArrays = (DrawArrays)realDlsym()(RTLD_NEXT, "glDrawArrays");
  countedDrawArrays(mode, first, count);
}

void glDrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices) {
  if (!driverDrawElements) driverDrawElements = (DrawElements)realDlsym()(RTLD_NEXT, "glDrawElements");
  countedDrawElements(mode, count, type, indices);
}

void* eglGetProcAddress(const char* name) {
  if (!driverEglGetProcAddress)
    driverEglGetProcAddress = (GetProc)realDlsym()(RTLD_NEXT, "eglGetProcAddress");
  return wrap(name, driverEglGetProcAddress(name));
}

void* glXGetProcAddressARB(const unsigned char* name) {
  if (!driverGlxGetProcAddress)
    driverGlxGetProcAddress = (GetProc)realDlsym()(RTLD_NEXT, "glXGetProcAddressARB");
  return wrap((const char*)name, driverGlxGetProcAddress((const char*)name));
}

void* glXGetProcAddress(const unsigned char* name) { return glXGetProcAddressARB(name); }
