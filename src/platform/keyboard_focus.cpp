#include "platform/keyboard_focus.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>

void giveKeyboardFocus(Fl_Widget* widget) {
  Fl_Window* top = widget ? widget->top_window() : nullptr;
  if (!top || !top->shown()) return;
  Fl::focus(widget);
  const Window xid = fl_xid(top);
  if (!fl_display || !xid) return;
  Window focused = 0;
  int revert = 0;
  XGetInputFocus(fl_display, &focused, &revert);
  if (focused == xid) return;
  // Only a viewable window can take the focus (another would be an X error).
  XWindowAttributes attributes;
  if (!XGetWindowAttributes(fl_display, xid, &attributes) || attributes.map_state != IsViewable)
    return;
  // The time of the event being handled: the request then dates from the
  // user's own key press, as the conventions between clients ask.
  XSetInputFocus(fl_display, xid, RevertToParent, fl_event_time ? fl_event_time : CurrentTime);
  XFlush(fl_display);
}
