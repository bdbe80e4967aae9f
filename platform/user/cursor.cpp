// The pointer shape: one cursor for the whole program, as the host shows it.
#include "platform/backend/backend.h"
#include "platform/gdi/objects.h"
#include "platform/user/window.h"

using namespace kx;

// Keeps the program's single current cursor in the shared user state and passes changes on to the
// backend. A handle that is not an icon object leaves the shape alone, while 0 is accepted and
// means no cursor.
HCURSOR WINAPI SetCursor(HCURSOR cursor) {
  UserState& st = userState();
  HCURSOR old = st.cursor;
  if (cursor && !gdiObjectAs<IconObject>(cursor, GdiKind::Icon)) return old;
  if (cursor != old) {
    st.cursor = cursor;
    backend().setCursor(cursor);
  }
  return old;
}

HCURSOR WINAPI GetCursor(void) { return userState().cursor; }

int WINAPI ShowCursor(BOOL show) {
  UserState& st = userState();
  // The calls nest: two hides take the count from 0 to -2, and two shows are needed before the
  // shape returns.
  st.cursorShow += show ? 1 : -1;
  backend().setCursor(st.cursorShow >= 0 ? st.cursor : 0);
  return st.cursorShow;
}

BOOL WINAPI KxCopyCursorImage(HCURSOR dest, HCURSOR src) {
  auto* d = gdiObjectAs<IconObject>(dest, GdiKind::Icon);
  auto* s = gdiObjectAs<IconObject>(src, GdiKind::Icon);
  if (!d || !s) return FALSE;
  if (d == s) return TRUE;
  d->image = s->image;
  d->transparent = s->transparent;
  d->invert = s->invert;
  d->hotspot = s->hotspot;
  d->standardId = s->standardId;
  // The handle stays the same while its picture changes, so the backend must be told, and a cursor
  // now in use is set again.
  backend().cursorImageChanged(dest);
  if (userState().cursor == dest) backend().setCursor(dest);
  return TRUE;
}
