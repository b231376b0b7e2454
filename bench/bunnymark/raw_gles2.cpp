// The hand-written limit: the same bunnies written straight into one vertex array and drawn
// with one GLES2 draw call a frame, with no scene graph, no batching rule and no renderer in
// between. What a contender costs above this is what its engine costs.
#include <GLES2/gl2.h>

#include <cstdio>
#include <vector>

#include "bunny_world.h"
#include "stage/gles2/offscreen_context.h"

namespace {

// Draws every bunny of the world as a textured quad with one indexed call per frame, timed by the
// shared runner. Setup in main is done once: context, program, texture, an index buffer that never
// changes and the attribute layout. After that the frame lambda steps the world, rewrites the
// vertex array on the CPU, uploads it and draws. It sets no program, texture or attribute state of
// its own, so it relies on the bindings main leaves in place.
const char* const kVertexShader = R"(
attribute vec2 a_position;
attribute vec2 a_texCoord;
varying vec2 v_texCoord;
void main() {
  gl_Position = vec4(a_position, 0.0, 1.0);
  v_texCoord = a_texCoord;
}
)";

const char* const kFragmentShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() { gl_FragColor = texture2D(u_texture, v_texCoord); }
)";

// The compile status is not read here; a shader that failed to compile makes the link fail, and
// main checks that.
GLuint compile(GLenum kind, const char* source) {
  GLuint shader = glCreateShader(kind);
  glShaderSource(shader, 1, &source, nullptr);
  glCompileShader(shader);
  return shader;
}

// Uploaded as it lies in memory: position at byte 0, texture coordinates at byte 8, stride 16. The
// attribute pointers in main repeat these offsets, so change both together.
struct Vertex {
  float x, y, u, v;
};

}  // namespace

int main(int argc, char** argv) {
  const bunnymark::Options options = bunnymark::parseOptions(argc, argv);
  std::string error;
  auto context = stage::OffscreenContext::create(bunnymark::kFrameWidth, bunnymark::kFrameHeight, &error);
  if (!context) {
    std::fprintf(stderr, "no offscreen GLES2 context: %s\n", error.c_str());
    return 1;
  }
  GLuint program = glCreateProgram();
  glAttachShader(program, compile(GL_VERTEX_SHADER, kVertexShader));
  glAttachShader(program, compile(GL_FRAGMENT_SHADER, kFragmentShader));
  // Attribute locations take effect only at the next link, so they are bound before glLinkProgram;
  // the pointer setup below uses the same 0 and 1.
  glBindAttribLocation(program, 0, "a_position");
  glBindAttribLocation(program, 1, "a_texCoord");
  glLinkProgram(program);
  GLint linked = GL_FALSE;
  glGetProgramiv(program, GL_LINK_STATUS, &linked);
  if (!linked) {
    std::fprintf(stderr, "the program does not link\n");
    return 1;
  }
  glUseProgram(program);
  // glUniform1i writes to the program in use, hence after glUseProgram. Unit 0 is also the default
  // active unit, where the texture is bound next.
  glUniform1i(glGetUniformLocation(program, "u_texture"), 0);

  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  // Only level 0 is uploaded, and the default minifying filter expects mipmaps, so without this
  // the texture would be incomplete and sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  const std::vector<uint8_t> atlas = bunnymark::makeAtlas();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, bunnymark::kAtlasWidth, bunnymark::kAtlasHeight, 0, GL_RGBA,
               GL_UNSIGNED_BYTE, atlas.data());

  const int count = options.count;
  std::vector<GLuint> indices(size_t(count) * 6);
  for (int q = 0; q < count; ++q) {
    // Corners are stored bottom-left, bottom-right, top-left, top-right, and the two triangles
    // share the middle pair. Quad 1 has base 4 and gives 4, 5, 6 and 6, 5, 7.
    const GLuint base = GLuint(q) * 4;
    const GLuint quad[6] = {base, base + 1, base + 2, base + 2, base + 1, base + 3};
    std::copy(quad, quad + 6, &indices[size_t(q) * 6]);
  }
  GLuint buffers[2] = {};
  glGenBuffers(2, buffers);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffers[1]);
  // 32-bit indices: 10,000 bunnies are more vertices than 16 bits count.
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  // glVertexAttribPointer records the array buffer bound at the time, so this bind comes first. It
  // also stays bound for the upload in each frame.
  glBindBuffer(GL_ARRAY_BUFFER, buffers[0]);
  glEnableVertexAttribArray(0);
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(0));
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<const void*>(2 * sizeof(float)));
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);  // the atlas is premultiplied
  glViewport(0, 0, bunnymark::kFrameWidth, bunnymark::kFrameHeight);

  bunnymark::World world(count);
  std::vector<Vertex> vertices(size_t(count) * 4);
  // A clip axis spans 2 units, so x = 0 maps to -1 and x = kFrameWidth to 1, while y = 0 maps to
  // 1.
  const float sx = 2.0f / bunnymark::kFrameWidth, sy = 2.0f / bunnymark::kFrameHeight;
  auto frame = [&] {
    world.step();
    Vertex* v = vertices.data();
    for (const bunnymark::Bunny& b : world.bunnies()) {
      // Frame pixels (y down) to clip space (y up); the cell's texels from the atlas.
      const float x0 = b.x * sx - 1, x1 = (b.x + bunnymark::kBunnyWidth) * sx - 1;
      const float y0 = 1 - (b.y + bunnymark::kBunnyHeight) * sy, y1 = 1 - b.y * sy;
      // Cells start every 32 texels: kind 2 begins at texel 64 and ends at 64 + kBunnyWidth. The
      // cast comes before the division to keep the fraction.
      const float u0 = float(b.kind * 32) / bunnymark::kAtlasWidth;
      const float u1 = float(b.kind * 32 + bunnymark::kBunnyWidth) / bunnymark::kAtlasWidth;
      const float v1 = float(bunnymark::kBunnyHeight) / bunnymark::kAtlasHeight;
      *v++ = {x0, y0, u0, v1};
      *v++ = {x1, y0, u1, v1};
      *v++ = {x0, y1, u0, 0};
      *v++ = {x1, y1, u1, 0};
    }
    glClearColor(30 / 255.0f, 30 / 255.0f, 40 / 255.0f, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // Respecifying the whole store lets the driver hand out fresh memory instead of waiting for a
    // draw that still reads the old one.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(Vertex)), vertices.data(),
                 GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(indices.size()), GL_UNSIGNED_INT, nullptr);
    // Reading one pixel waits for the GPU, as every contender does at the end of a frame.
    uint8_t pixel[4];
    glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
  };
  // The draw count is a constant because each frame issues exactly one glDrawElements.
  return bunnymark::runAndReport("raw-gles2", options, frame, [] { return 1; });
}
