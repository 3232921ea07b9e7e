// An offscreen framebuffer (colour and depth renderbuffers) in the current GL
// context, for passes whose picture must not reach the view: the Sun's depth
// map. The framebuffer entry points are looked up at run time (the core names
// of GL 3.0 / ARB_framebuffer_object first, then the EXT names); a context
// without either has no offscreen target and begin() says so.
#pragma once

class offscreenTarget {
 public:
  // Makes a w x h target and binds it for drawing and reading, remembering
  // the framebuffer that was bound. False (nothing bound, nothing allocated)
  // when the context has no framebuffer objects, the size is not positive or
  // the target is incomplete.
  bool begin(int w, int h);
  // Binds the remembered framebuffer again and releases the target. Safe to
  // call when begin() failed.
  void end();
  ~offscreenTarget() { end(); }

 private:
  unsigned int fbo_ = 0, color_ = 0, depth_ = 0;
  int previous_ = 0;
  bool bound_ = false;
};

// True when the current context offers framebuffer objects.
bool haveOffscreenTargets();
