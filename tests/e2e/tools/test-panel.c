/* A desktop panel for the end-to-end tests: one dock window along an edge of
   the screen that reserves its strip through the EWMH struts
   (_NET_WM_WINDOW_TYPE_DOCK, _NET_WM_STRUT_PARTIAL and _NET_WM_STRUT), as the
   panels of desktop environments do.

   Usage: velmor-test-panel EDGE THICKNESS
   EDGE is top, bottom, left or right. Once the window is mapped it prints
   "mapped". Each line read from standard input, "EDGE THICKNESS", moves the
   panel and its struts there and prints "moved"; end of input ends it. */

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdio.h>
#include <string.h>

/* Where the panel window goes and the screen space it reserves, filled together by place() so that
   the two agree. */
typedef struct
{
    int x, y, width, height;
    /* Entries 0 to 3 are the widths reserved at left, right, top and bottom; then follows a start
       and end pair for each edge in the same order. The type is long because Xlib reads 32-bit
       property data as an array of longs, even where a long has 64 bits. */
    long struts[12];
} Placement;

/* Returns 0 for an unknown edge or a thickness below 1, with the placement already zeroed. On a
   1920 x 1080 screen, "bottom" with 40 gives y 1040, struts[3] = 40 and struts[11] = 1919. */
static int place (const char* edge, int thickness, int screenWidth, int screenHeight, Placement* p)
{
    memset (p, 0, sizeof *p);

    if (thickness <= 0)
        return 0;

    if (strcmp (edge, "top") == 0)
    {
        *p = (Placement) { 0, 0, screenWidth, thickness, { 0 } };
        p->struts[2] = thickness;
        /* The end of the strip is inclusive, hence the - 1; its start in struts[8] stays 0. */
        p->struts[9] = screenWidth - 1;
    }
    else if (strcmp (edge, "bottom") == 0)
    {
        *p = (Placement) { 0, screenHeight - thickness, screenWidth, thickness, { 0 } };
        p->struts[3] = thickness;
        p->struts[11] = screenWidth - 1;
    }
    else if (strcmp (edge, "left") == 0)
    {
        *p = (Placement) { 0, 0, thickness, screenHeight, { 0 } };
        p->struts[0] = thickness;
        p->struts[5] = screenHeight - 1;
    }
    else if (strcmp (edge, "right") == 0)
    {
        *p = (Placement) { screenWidth - thickness, 0, thickness, screenHeight, { 0 } };
        p->struts[1] = thickness;
        p->struts[7] = screenHeight - 1;
    }
    else
    {
        return 0;
    }

    return 1;
}

static void setStruts (Display* display, Window window, const Placement* p)
{
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_STRUT_PARTIAL", False), XA_CARDINAL, 32,
                     PropModeReplace, (const unsigned char*) p->struts, 12);
    /* The older property holds just the four widths, which are the first entries of the same
       array. */
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_STRUT", False), XA_CARDINAL, 32,
                     PropModeReplace, (const unsigned char*) p->struts, 4);
}

/* Blocks until the event comes and discards other structure events of the window. XWindowEvent
   also sends buffered requests, so the map request needs no flush of its own. */
static void waitFor (Display* display, Window window, int type)
{
    XEvent event;

    do
        XWindowEvent (display, window, StructureNotifyMask, &event);
    while (event.type != type);
}

int main (int argc, char** argv)
{
    int thickness = 0;
    Placement p;

    if (argc != 3 || sscanf (argv[2], "%d", &thickness) != 1)
    {
        fprintf (stderr, "usage: velmor-test-panel top|bottom|left|right THICKNESS\n");
        return 2;
    }

    Display* display = XOpenDisplay (NULL);

    if (display == NULL)
    {
        fprintf (stderr, "velmor-test-panel: cannot open the display\n");
        return 1;
    }

    const int screen = DefaultScreen (display);
    const int screenWidth = DisplayWidth (display, screen);
    const int screenHeight = DisplayHeight (display, screen);

    /* The screen size is needed to place the panel, so a bad edge is found only once the display
       is open. */
    if (! place (argv[1], thickness, screenWidth, screenHeight, &p))
    {
        fprintf (stderr, "velmor-test-panel: bad edge or thickness\n");
        return 2;
    }

    XSetWindowAttributes attributes;
    attributes.background_pixel = 0x6a2c8e;
    /* Without this mask the server would not report MapNotify and waitFor() would block for good. */
    attributes.event_mask = StructureNotifyMask;

    const Window window = XCreateWindow (display, RootWindow (display, screen), p.x, p.y, (unsigned) p.width,
                                         (unsigned) p.height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                         CWBackPixel | CWEventMask, &attributes);

    XStoreName (display, window, "velmor-test-panel");

    const Atom dock = XInternAtom (display, "_NET_WM_WINDOW_TYPE_DOCK", False);
    XChangeProperty (display, window, XInternAtom (display, "_NET_WM_WINDOW_TYPE", False), XA_ATOM, 32,
                     PropModeReplace, (const unsigned char*) &dock, 1);

    /* Docks ask for their place themselves. */
    XSizeHints hints;
    memset (&hints, 0, sizeof hints);
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = p.x;
    hints.y = p.y;
    hints.width = p.width;
    hints.height = p.height;
    XSetWMNormalHints (display, window, &hints);

    /* Type, hints and struts are set before mapping, so that a window manager finds them when it
       first handles the window. */
    setStruts (display, window, &p);
    XMapWindow (display, window);
    waitFor (display, window, MapNotify);
    printf ("mapped\n");
    /* Standard output is buffered when it goes to a pipe, so a test waiting for this word would
       hang without the flush. */
    fflush (stdout);

    char line[128];
    /* Room for the 15 characters that sscanf may store below and the closing zero. */
    char edge[16];

    while (fgets (line, sizeof line, stdin) != NULL)
    {
        if (sscanf (line, "%15s %d", edge, &thickness) != 2 || ! place (edge, thickness, screenWidth, screenHeight, &p))
        {
            /* A bad line is answered too, so the sender gets a reply, and the panel stays where it
               was. */
            printf ("bad line\n");
            fflush (stdout);
            continue;
        }

        setStruts (display, window, &p);
        XMoveResizeWindow (display, window, p.x, p.y, (unsigned) p.width, (unsigned) p.height);
        /* Waits until the server has processed both requests, so "moved" is not printed ahead of
           them. It does not wait for a window manager to react. */
        XSync (display, False);
        printf ("moved\n");
        fflush (stdout);
    }

    /* Closing the connection destroys the window, and its reserved strip goes with it. */
    XCloseDisplay (display);
    return 0;
}
