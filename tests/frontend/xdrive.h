// Helpers for the window tests: run quolve in the background, find its windows, click and type with
// xdotool, and read the window's pixels from a screenshot (xwd | convert).
#ifndef QUOLVE_TESTS_FRONTEND_XDRIVE_H
#define QUOLVE_TESTS_FRONTEND_XDRIVE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace xdrive {

// How long a window test waits for anything: far beyond what the slowest machine needs, so that
// only a condition that never comes ends a wait.
constexpr double DEADLINE = 30;

// Polls cond every pollMs until it holds, or fails the test naming what did not come once
// `seconds` have passed; returns whether it came. Every wait of the window tests goes through
// here: they wait for the condition they need, never for a fixed time.
inline bool waitFor(const std::string& what, const std::function<bool()>& cond, double seconds = DEADLINE,
                    int pollMs = 100) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end) {
            ADD_FAILURE() << "waited " << seconds << " s for " << what << ": it did not come";
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(pollMs));
    }
    return true;
}

inline std::string slurp(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

inline std::string run(const std::string& cmd) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return out;
    char buf[65536];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
    return out;
}

// quolve running in the background of the current working directory, output in files there.
class Program {
public:
    explicit Program(const std::vector<std::string>& args = {}) {
        pid_ = fork();
        if (pid_ == 0) {
            int in = open("/dev/null", O_RDONLY);
            int out = open("quolve.out", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            int err = open("quolve.err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(in, 0);
            dup2(out, 1);
            dup2(err, 2);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(QUOLVE_BINARY));
            for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(QUOLVE_BINARY, argv.data());
            _exit(127);
        }
    }
    ~Program() {
        if (pid_ > 0 && status_ < 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }
    // Exit status, 128 + signal, or -1 when it has not ended within the time. Polled every 5 ms, so
    // that the moment of the end is known that closely.
    int wait(double seconds = DEADLINE) {
        waitFor("the program to end", [this] {
            int st = 0;
            if (status_ < 0 && waitpid(pid_, &st, WNOHANG) == pid_)
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
            return status_ >= 0;
        }, seconds, 5);
        return status_;
    }
    void signal(int sig) const { kill(pid_, sig); }
    std::string out() const { return slurp("quolve.out"); }
    std::string err() const { return slurp("quolve.err"); }
    // Waits until the standard output (waitErr: standard error) holds text.
    bool waitOut(const std::string& text, double seconds = DEADLINE) const {
        return waitFor("\"" + text + "\" on standard output", [&] { return out().find(text) != std::string::npos; },
                       seconds);
    }
    bool waitErr(const std::string& text, double seconds = DEADLINE) const {
        return waitFor("\"" + text + "\" on standard error", [&] { return err().find(text) != std::string::npos; },
                       seconds);
    }

private:
    pid_t pid_ = -1;
    int status_ = -1;
};

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;  // x, y relative to the window asked about
};

// An own connection to the display, for finding windows.
class Screen {
public:
    // Windows of the program may vanish while they are looked at: such errors are no test failure.
    Screen() : d_(XOpenDisplay(nullptr)) {
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
    }
    ~Screen() {
        if (d_) XCloseDisplay(d_);
    }
    Display* display() const { return d_; }

    // Every viewable top-level window, from the bottom of the stack up.
    std::vector<Window> all() const {
        Window root = DefaultRootWindow(d_), parent, *kids = nullptr;
        unsigned n = 0;
        std::vector<Window> found;
        XSync(d_, False);
        if (!XQueryTree(d_, root, &root, &parent, &kids, &n)) return found;
        for (unsigned k = 0; k < n; ++k) {
            XWindowAttributes a;
            if (XGetWindowAttributes(d_, kids[k], &a) && a.map_state == IsViewable) found.push_back(kids[k]);
        }
        if (kids) XFree(kids);
        return found;
    }
    // Every viewable top-level window whose name is name, from the bottom of the stack up.
    std::vector<Window> tops(const std::string& name) const {
        std::vector<Window> found;
        for (Window w : all()) {
            char* wn = nullptr;
            if (XFetchName(d_, w, &wn) && wn) {
                if (name == wn) found.push_back(w);
                XFree(wn);
            }
        }
        return found;
    }
    // A viewable top-level window whose name is name, or 0.
    Window top(const std::string& name) const {
        const std::vector<Window> w = tops(name);
        return w.empty() ? 0 : w.front();
    }
    Window waitTop(const std::string& name) const {
        Window w = 0;
        waitFor("a window \"" + name + "\"", [&] { return (w = top(name)) != 0; });
        return w;
    }
    bool waitGone(const std::string& name) const {
        return waitFor("the window \"" + name + "\" to go", [&] { return top(name) == 0; });
    }
    // Moves the pointer to the middle of window w, so that the keys typed next go there.
    bool pointAt(Window w) const {
        const Rect r = place(w, DefaultRootWindow(d_));
        run("xdotool mousemove " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2));
        return waitFor("the pointer over the window", [&] {
            Window root, child;
            int rx, ry, x, y;
            unsigned mask;
            return XQueryPointer(d_, w, &root, &child, &rx, &ry, &x, &y, &mask) && x >= 0 && y >= 0 && x < r.w &&
                   y < r.h;
        });
    }

    // Every descendant of w with its place relative to w, in tree order.
    std::vector<std::pair<Window, Rect>> descendants(Window w) const {
        std::vector<std::pair<Window, Rect>> all;
        collect(w, w, &all);
        return all;
    }
    // The descendant of w of exactly this size (the drawing area).
    bool findBySize(Window w, int width, int height, Rect* r) const {
        for (const auto& d : descendants(w))
            if (d.second.w == width && d.second.h == height) {
                *r = d.second;
                return true;
            }
        return false;
    }
    // The five menu bar buttons, from the left: "Ende", "Neu", "Test", "Sichern", "Lizenz" (root coordinates).
    std::vector<Rect> menuButtons(Window w) const {
        std::vector<Rect> b;
        for (const auto& d : descendants(w)) {
            Window root, parent, *kids = nullptr;
            unsigned n = 0;
            XQueryTree(d_, d.first, &root, &parent, &kids, &n);
            if (n == 5) {
                for (unsigned k = 0; k < n; ++k) b.push_back(place(kids[k], DefaultRootWindow(d_)));
                XFree(kids);
                break;
            }
            if (kids) XFree(kids);
        }
        std::sort(b.begin(), b.end(), [](const Rect& a, const Rect& c) { return a.x < c.x; });
        return b;
    }
    Rect place(Window w, Window relativeTo) const {
        XWindowAttributes a;
        XGetWindowAttributes(d_, w, &a);
        Rect r;
        Window child;
        XTranslateCoordinates(d_, w, relativeTo, 0, 0, &r.x, &r.y, &child);
        r.w = a.width;
        r.h = a.height;
        return r;
    }

    // The PRIMARY selection as text, after someone selected something.
    std::string primary() const {
        Window me = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 0, 0, 1, 1, 0, 0, 0);
        Atom prop = XInternAtom(d_, "QUOLVE_TEST_SEL", False);
        XConvertSelection(d_, XA_PRIMARY, XA_STRING, prop, me, CurrentTime);
        XFlush(d_);
        std::string text;
        XEvent ev;
        if (waitFor("the answer to a request for the PRIMARY selection",
                    [&] { return XCheckTypedWindowEvent(d_, me, SelectionNotify, &ev) != 0; }, DEADLINE, 20) &&
            ev.xselection.property != None) {
            Atom type;
            int format;
            unsigned long n, rest;
            unsigned char* data = nullptr;
            XGetWindowProperty(d_, me, prop, 0, 65536, True, AnyPropertyType, &type, &format, &n, &rest, &data);
            if (data) {
                text.assign(reinterpret_cast<char*>(data), n);
                XFree(data);
            }
        }
        XDestroyWindow(d_, me);
        return text;
    }

private:
    void collect(Window w, Window base, std::vector<std::pair<Window, Rect>>* all) const {
        Window root, parent, *kids = nullptr;
        unsigned n = 0;
        if (!XQueryTree(d_, w, &root, &parent, &kids, &n)) return;
        for (unsigned k = 0; k < n; ++k) {
            all->push_back({kids[k], place(kids[k], base)});
            collect(kids[k], base, all);
        }
        if (kids) XFree(kids);
    }
    Display* d_;
};

// A screenshot of one top-level window, its pixels shown through that window's colour map,
// as a window manager that installs the application's map would show them.
struct Shot {
    int w = 0, h = 0;
    std::vector<unsigned char> rgb;
    const unsigned char* at(int x, int y) const { return &rgb[(static_cast<size_t>(y) * w + x) * 3]; }
};

inline Shot shoot(Window win) {
    Shot s;
    std::string ppm = run("xwd -silent -id " + std::to_string(win) + " | convert xwd:- -depth 8 ppm:-");
    std::istringstream in(ppm);
    // Header words, with comment lines (convert puts the window name there) skipped.
    auto word = [&in]() {
        std::string t;
        while (in >> t && t[0] == '#') std::getline(in, t);
        return t;
    };
    const std::string magic = word();
    s.w = std::atoi(word().c_str());
    s.h = std::atoi(word().c_str());
    const int maxval = std::atoi(word().c_str());
    in.get();
    if (magic != "P6" || maxval != 255) return Shot();
    s.rgb.resize(static_cast<size_t>(s.w) * s.h * 3);
    in.read(reinterpret_cast<char*>(s.rgb.data()), static_cast<std::streamsize>(s.rgb.size()));
    return s;
}

inline void click(const Rect& r) {
    run("xdotool mousemove " + std::to_string(r.x + r.w / 2) + " " + std::to_string(r.y + r.h / 2) + " click 1");
}
inline void keys(const std::string& k) { run("xdotool key --delay 20 " + k); }
inline void type(const std::string& t) { run("xdotool type --delay 20 '" + t + "'"); }

// Polls a screenshot of win until the area a matches want(x, y) everywhere (each channel within 1);
// returns the number of mismatching pixels of the last try.
inline int waitPicture(Window win, const Rect& a, const std::function<std::vector<int>(int, int)>& want) {
    int bad = -1;
    waitFor("the expected picture in the drawing area", [&] {
        Shot s = shoot(win);
        bad = 0;
        if (s.w < a.x + a.w || s.h < a.y + a.h) return (bad = a.w * a.h) == 0;
        for (int y = 0; y < a.h; ++y)
            for (int x = 0; x < a.w; ++x) {
                const unsigned char* p = s.at(a.x + x, a.y + y);
                std::vector<int> c = want(x, y);
                for (int ch = 0; ch < 3; ++ch)
                    if (std::abs(p[ch] - c[static_cast<size_t>(ch)]) > 1) {
                        ++bad;
                        break;
                    }
            }
        return bad == 0;
    }, DEADLINE, 250);
    return bad;
}

}  // namespace xdrive

#endif
