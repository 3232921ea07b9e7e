#include "platform/window_icon.h"

#include <FL/Fl_Pixmap.H>
#include <FL/Fl_RGB_Image.H>
#include <FL/Fl_Window.H>

#include "platform/window_icon_image.h"

const Fl_RGB_Image* windowIconImage() {
  // Decoded once: Fl_RGB_Image's constructor from a pixmap gives RGBA with
  // the "None" colour of the XPM as transparent pixels.
  static const Fl_RGB_Image* image = [] {
    Fl_Pixmap pixmap(windowIconXpm);
    return new Fl_RGB_Image(&pixmap);
  }();
  return image;
}

void setWindowIcon(Fl_Window* window) {
  if (window) window->icon(windowIconImage());  // the window copies the image
}
