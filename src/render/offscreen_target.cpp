/*
 * Gives a pass an offscreen framebuffer in the current GL context, with an RGBA8 colour
 * renderbuffer and a 24-bit depth renderbuffer. loadApi picks the entry-point names the context
 * offers: the core names when GL_VERSION starts with 3 or more or the ARB extension is listed,
 * otherwise the EXT names when that extension is listed. It accepts the set only if every lookup
 * succeeded. begin() and end() each repeat the lookup, so both must run with the same context
 * current.
 */
#include "render/offscreen_target.h"

#include <FL/gl.h>
#include <GL/glx.h>

#include <cstdio>
#include <cstring>

namespace {

// The framebuffer entry points, by their GL 3.0 signatures (the EXT
// functions take the same arguments, with the EXT enum values being equal).
typedef void (*genFn)(GLsizei, GLuint*);
typedef void (*delFn)(GLsizei, const GLuint*);
typedef void (*bindFn)(GLenum, GLuint);
typedef void (*storageFn)(GLenum, GLenum, GLsizei, GLsizei);
typedef void (*attachFn)(GLenum, GLenum, GLenum, GLuint);
typedef GLenum (*statusFn)(GLenum);

// Usable only when complete() holds: a single null entry point makes loadApi fail as a whole.
struct fboApi {
  genFn genFramebuffers = nullptr, genRenderbuffers = nullptr;
  delFn deleteFramebuffers = nullptr, deleteRenderbuffers = nullptr;
  bindFn bindFramebuffer = nullptr, bindRenderbuffer = nullptr;
  storageFn renderbufferStorage = nullptr;
  attachFn framebufferRenderbuffer = nullptr;
  statusFn checkFramebufferStatus = nullptr;
  bool complete() const {
    return genFramebuffers && genRenderbuffers && deleteFramebuffers && deleteRenderbuffers &&
           bindFramebuffer && bindRenderbuffer && renderbufferStorage && framebufferRenderbuffer &&
           checkFramebufferStatus;
  }
};

const GLenum kFramebuffer = 0x8D40;         // GL_FRAMEBUFFER(_EXT)
const GLenum kRenderbuffer = 0x8D41;        // GL_RENDERBUFFER(_EXT)
const GLenum kColorAttachment0 = 0x8CE0;    // GL_COLOR_ATTACHMENT0(_EXT)
const GLenum kDepthAttachment = 0x8D00;     // GL_DEPTH_ATTACHMENT(_EXT)
const GLenum kFramebufferComplete = 0x8CD5; // GL_FRAMEBUFFER_COMPLETE(_EXT)
const GLenum kFramebufferBinding = 0x8CA6;  // GL_FRAMEBUFFER_BINDING(_EXT)
const GLenum kDepth24 = 0x81A6;             // GL_DEPTH_COMPONENT24
const GLenum kRgba8 = 0x8058;               // GL_RGBA8

// Matches whole names only. A hit counts when it starts the list or follows a space, and ends at a
// space or the list's end. Otherwise the search resumes n characters on, so a longer name that
// merely begins with this one is passed over.
bool hasExtension(const char* name) {
  const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
  if (!all) return false;
  const size_t n = std::strlen(name);
  for (const char* p = all; (p = std::strstr(p, name)) != nullptr; p += n)
    if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

template <class F>
F lookUp(const char* name, const char* suffix) {
  char full[64];
  // The longest name used here with its suffix, glFramebufferRenderbufferEXT, is 28 characters,
  // well within the 64 bytes of full.
  std::snprintf(full, sizeof full, "%s%s", name, suffix);
  return reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(full)));
}

// The entry points of the current context (they are the same for every
// context of one driver, but whether they may be used is a property of the
// context: checked each time).
bool loadApi(fboApi* api) {
  const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  if (!version) return false;
  const char* suffix = nullptr;
  int major = 0;
  // Reads the leading integer of GL_VERSION: "3.0 ..." gives 3 and the empty suffix, while "2.1
  // ..." falls through to the extension checks.
  if ((std::sscanf(version, "%d", &major) == 1 && major >= 3) ||
      hasExtension("GL_ARB_framebuffer_object"))
    suffix = "";
  else if (hasExtension("GL_EXT_framebuffer_object"))
    suffix = "EXT";
  if (!suffix) return false;
  api->genFramebuffers = lookUp<genFn>("glGenFramebuffers", suffix);
  api->genRenderbuffers = lookUp<genFn>("glGenRenderbuffers", suffix);
  api->deleteFramebuffers = lookUp<delFn>("glDeleteFramebuffers", suffix);
  api->deleteRenderbuffers = lookUp<delFn>("glDeleteRenderbuffers", suffix);
  api->bindFramebuffer = lookUp<bindFn>("glBindFramebuffer", suffix);
  api->bindRenderbuffer = lookUp<bindFn>("glBindRenderbuffer", suffix);
  api->renderbufferStorage = lookUp<storageFn>("glRenderbufferStorage", suffix);
  api->framebufferRenderbuffer = lookUp<attachFn>("glFramebufferRenderbuffer", suffix);
  api->checkFramebufferStatus = lookUp<statusFn>("glCheckFramebufferStatus", suffix);
  return api->complete();
}

}  // namespace

bool haveOffscreenTargets() {
  fboApi api;
  return loadApi(&api);
}

bool offscreenTarget::begin(int w, int h) {
  // Releases any target this object already holds, rebinding its remembered framebuffer, before
  // the new one is made.
  end();
  fboApi api;
  if (w <= 0 || h <= 0 || !loadApi(&api)) return false;
  GLint previous = 0;
  // Kept so that end() can bind it again; 0 returns to the window's own framebuffer.
  glGetIntegerv(kFramebufferBinding, &previous);
  previous_ = previous;
  api.genFramebuffers(1, &fbo_);
  api.genRenderbuffers(1, &color_);
  api.genRenderbuffers(1, &depth_);
  api.bindFramebuffer(kFramebuffer, fbo_);
  api.bindRenderbuffer(kRenderbuffer, color_);
  api.renderbufferStorage(kRenderbuffer, kRgba8, w, h);
  api.framebufferRenderbuffer(kFramebuffer, kColorAttachment0, kRenderbuffer, color_);
  api.bindRenderbuffer(kRenderbuffer, depth_);
  api.renderbufferStorage(kRenderbuffer, kDepth24, w, h);
  api.framebufferRenderbuffer(kFramebuffer, kDepthAttachment, kRenderbuffer, depth_);
  api.bindRenderbuffer(kRenderbuffer, 0);
  // Set before the status check so that end() also deletes the objects of an incomplete target.
  bound_ = true;
  if (api.checkFramebufferStatus(kFramebuffer) != kFramebufferComplete) {
    end();
    return false;
  }
  // Sends drawing and reading to the colour renderbuffer instead of the window's buffers.
  glDrawBuffer(kColorAttachment0);
  glReadBuffer(kColorAttachment0);
  return true;
}

void offscreenTarget::end() {
  if (!bound_) return;
  fboApi api;
  // When the entry points cannot be loaded now, the object names are only forgotten, not deleted.
  if (loadApi(&api)) {
    api.bindFramebuffer(kFramebuffer, (GLuint)previous_);
    api.deleteRenderbuffers(1, &color_);
    api.deleteRenderbuffers(1, &depth_);
    api.deleteFramebuffers(1, &fbo_);
  }
  fbo_ = color_ = depth_ = 0;
  bound_ = false;
}
