// Starts a program and reports how long it takes until the start page's icon
// (its red suit mark) shows on the screen. Looking at pixels
// works the same for any browser, so two programs can be compared fairly.
//   paint_probe TIMEOUT_MS PROGRAM [ARGS...]   prints milliseconds, or "timeout"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace {

bool red_mark_shown(Display* display, Window root, int width, int height) {
    // The whole screen: where the start page puts its picture is the page's business.
    const int w = width, h = height;
    XImage* image = XGetImage(display, root, 0, 0, w, h, AllPlanes, ZPixmap);
    if (!image) return false;
    bool found = false;
    for (int y = 0; y < h && !found; y += 3) {
        for (int x = 0; x < w; x += 3) {
            const unsigned long p = XGetPixel(image, x, y);
            const int r = static_cast<int>((p >> 16) & 0xff), g = static_cast<int>((p >> 8) & 0xff),
                      b = static_cast<int>(p & 0xff);
            if (r > 150 && g < 110 && b < 110) {
                found = true;
                break;
            }
        }
    }
    XDestroyImage(image);
    return found;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: paint_probe TIMEOUT_MS PROGRAM [ARGS...]\n");
        return 2;
    }
    const int timeout_ms = std::atoi(argv[1]);
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        std::fprintf(stderr, "paint_probe: no display\n");
        return 2;
    }
    const int screen = DefaultScreen(display);
    const Window root = RootWindow(display, screen);
    const int width = DisplayWidth(display, screen), height = DisplayHeight(display, screen);
    if (red_mark_shown(display, root, width, height)) {
        std::fprintf(stderr, "paint_probe: the screen already shows the mark\n");
        return 2;
    }

    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        setpgid(0, 0);
        execvp(argv[2], argv + 2);
        _exit(127);
    }
    int result = 1;
    for (;;) {
        const auto elapsed =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start);
        if (red_mark_shown(display, root, width, height)) {
            std::printf("%.1f\n", elapsed.count());
            result = 0;
            break;
        }
        if (elapsed.count() > timeout_ms || waitpid(child, nullptr, WNOHANG) == child) {
            std::printf("timeout\n");
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    kill(-child, SIGTERM);
    waitpid(child, nullptr, 0);
    XCloseDisplay(display);
    return result;
}
