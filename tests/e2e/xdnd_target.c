/* xdnd_target OUT X Y WIDTH HEIGHT [SECONDS [silent|refuse]]: a window of another program that takes
 * dropped files over XDND. It announces the protocol, accepts text/uri-list, and at a drop writes
 * each URI it received on a line of its own to OUT and ends (0). Each protocol message it sees is
 * printed on stdout ("ready", "enter V", "position X Y", "leave", "drop"). Ends with 2 when nothing
 * is dropped within SECONDS (20 unless given), 3 when the source hands over no data. A silent
 * target never answers; one that refuses answers that it takes nothing. */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/select.h>
#include <time.h>

static Display* dpy;
static Window win, source;
static Atom aware, enter, position, status, leave, drop, finished, selection, copy, uriList, typeList, data;

static void reply(Atom type, long l1, long l2) {
  XEvent ev;
  memset(&ev, 0, sizeof ev);
  ev.xclient.type = ClientMessage;
  ev.xclient.window = source;
  ev.xclient.message_type = type;
  ev.xclient.format = 32;
  ev.xclient.data.l[0] = (long)win;
  ev.xclient.data.l[1] = l1;
  /* The action: in the last field of a status, the third of a finish. */
  ev.xclient.data.l[type == finished ? 2 : 4] = l2;
  XSendEvent(dpy, source, False, NoEventMask, &ev);
  XFlush(dpy);
}

/* Whether the source offers text/uri-list: in the message, or in its type list when it has more. */
static int offersUris(const XClientMessageEvent* m) {
  if (!(m->data.l[1] & 1)) {
    for (int i = 2; i < 5; ++i)
      if ((Atom)m->data.l[i] == uriList) return 1;
    return 0;
  }
  Atom type;
  int format, found = 0;
  unsigned long count, after;
  unsigned char* p = NULL;
  if (XGetWindowProperty(dpy, source, typeList, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &p) == Success &&
      p) {
    for (unsigned long i = 0; i < count; ++i)
      if (((Atom*)p)[i] == uriList) found = 1;
    XFree(p);
  }
  return found;
}

int main(int argc, char** argv) {
  if (argc < 6) {
    fprintf(stderr, "usage: xdnd_target OUT X Y WIDTH HEIGHT [SECONDS]\n");
    return 64;
  }
  const char* out = argv[1];
  int seconds = argc > 6 ? atoi(argv[6]) : 20;
  const char* mode = argc > 7 ? argv[7] : "";
  int silent = strcmp(mode, "silent") == 0, refuse = strcmp(mode, "refuse") == 0;
  dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "xdnd_target: no display\n");
    return 65;
  }
  const char* names[] = {"XdndAware", "XdndEnter", "XdndPosition", "XdndStatus", "XdndLeave", "XdndDrop",
                         "XdndFinished", "XdndSelection", "XdndActionCopy", "text/uri-list", "XdndTypeList",
                         "XDND_TARGET_DATA"};
  Atom atoms[12];
  XInternAtoms(dpy, (char**)names, 12, False, atoms);
  aware = atoms[0], enter = atoms[1], position = atoms[2], status = atoms[3], leave = atoms[4], drop = atoms[5];
  finished = atoms[6], selection = atoms[7], copy = atoms[8], uriList = atoms[9], typeList = atoms[10];
  data = atoms[11];

  win = XCreateSimpleWindow(dpy, DefaultRootWindow(dpy), atoi(argv[2]), atoi(argv[3]), (unsigned)atoi(argv[4]),
                            (unsigned)atoi(argv[5]), 0, 0, 0x3060A0);
  XStoreName(dpy, win, "xdnd target");
  long version = 5;
  XChangeProperty(dpy, win, aware, XA_ATOM, 32, PropModeReplace, (unsigned char*)&version, 1);
  XSelectInput(dpy, win, StructureNotifyMask);
  XMapRaised(dpy, win);
  XEvent ev;
  do XNextEvent(dpy, &ev);
  while (ev.type != MapNotify);
  XSync(dpy, False);
  printf("ready\n");
  fflush(stdout);

  int accept = 0;
  time_t end = time(NULL) + seconds;
  for (;;) {
    while (!XPending(dpy)) {
      if (time(NULL) >= end) {
        fprintf(stderr, "xdnd_target: nothing was dropped\n");
        return 2;
      }
      fd_set fds;
      FD_ZERO(&fds);
      FD_SET(ConnectionNumber(dpy), &fds);
      struct timeval tv = {0, 200000};
      select(ConnectionNumber(dpy) + 1, &fds, NULL, NULL, &tv);
    }
    XNextEvent(dpy, &ev);
    if (ev.type == ClientMessage) {
      const XClientMessageEvent* m = &ev.xclient;
      if (m->message_type == enter) {
        source = (Window)m->data.l[0];
        accept = offersUris(m) && !refuse;
        printf("enter %ld\n", (long)((unsigned long)m->data.l[1] >> 24));
      } else if (m->message_type == position && (Window)m->data.l[0] == source) {
        printf("position %ld %ld\n", (m->data.l[2] >> 16) & 0xFFFF, m->data.l[2] & 0xFFFF);
        if (!silent) reply(status, accept ? 1 : 0, accept ? (long)copy : 0);
      } else if (m->message_type == leave && (Window)m->data.l[0] == source) {
        printf("leave\n");
        source = 0;
      } else if (m->message_type == drop && (Window)m->data.l[0] == source) {
        printf("drop\n");
        XConvertSelection(dpy, selection, uriList, data, win, (Time)m->data.l[2]);
      }
      fflush(stdout);
    } else if (ev.type == SelectionNotify) {
      if (ev.xselection.property == None) {
        reply(finished, 0, 0);
        fprintf(stderr, "xdnd_target: the source handed over no data\n");
        return 3;
      }
      Atom type;
      int format;
      unsigned long count, after;
      unsigned char* p = NULL;
      XGetWindowProperty(dpy, win, data, 0, 1 << 24, True, AnyPropertyType, &type, &format, &count, &after, &p);
      FILE* f = fopen(out, "w");
      if (!f) return 66;
      /* text/uri-list: one URI a line, lines ended by CR LF. */
      const char* s = p ? (const char*)p : "";
      while (*s) {
        size_t n = strcspn(s, "\r\n");
        if (n && *s != '#') fprintf(f, "%.*s\n", (int)n, s);
        s += n;
        while (*s == '\r' || *s == '\n') ++s;
      }
      fclose(f);
      if (p) XFree(p);
      reply(finished, 1, (long)copy);
      XCloseDisplay(dpy);
      return 0;
    }
  }
}
