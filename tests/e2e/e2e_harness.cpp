/*
 * Starts a private X server, runs programs and command-line tools on it, and measures the
 * screenshots and sound they leave behind. Children are born in spawn(): Program holds on to its
 * child for a later wait, while run_collecting() stays with one until it ends or its time is up.
 * The display has to be up before a call that takes one. Windows pass between the functions as
 * decimal ids in text, from the finders to the calls that focus, resize, click or capture.
 * Recorded samples are cut at silences, then into wave edges, and evenly spaced edges become
 * tones.
 */
#include "e2e_harness.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <thread>

extern char** environ;

namespace e2e {
namespace {

using Clock = std::chrono::steady_clock;

// The environment of a child: ours, with these variables set, or removed where the value is empty.
std::vector<std::string> environment_with(const Environment& variables)
{
    std::vector<std::string> out;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string text = *entry;
        // The "=" is part of the comparison, so that setting DISPLAY leaves a variable such as
        // DISPLAY_MODE alone.
        const bool replaced = std::any_of(variables.begin(), variables.end(), [&text](const auto& variable) {
            return text.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
        });
        if (!replaced) {
            out.push_back(text);
        }
    }
    // The inherited entries of these names are already gone, so skipping an empty value here is
    // what removes the variable from the child.
    for (const auto& [name, value] : variables) {
        if (!value.empty()) {
            out.push_back(name + "=" + value);
        }
    }
    return out;
}

// Xvfb has no graphics card: SDL's own software renderer, which the backend would choose there
// anyway, without trying Mesa's first (whose libraries leak when unloaded, to the sanitizers).
// The variables given last win. The sanitizers' statistics stay off standard error, which the
// tests read.
std::vector<std::string> program_environment(const VirtualDisplay& display, const Environment& changes = {})
{
    Environment variables{{"DISPLAY", display.name()},
                          {"SDL_AUDIODRIVER", "dummy"},
                          {"SDL_RENDER_DRIVER", "software"},
                          {"SDL_FRAMEBUFFER_ACCELERATION", "0"},
                          {"LSAN_OPTIONS", "print_suppressions=0:suppressions=" E2E_LSAN_SUPPRESSIONS}};
    // A change first drops the default of the same name, so the child's environment does not hold
    // two entries for it. A change with an empty value removes the default altogether, by way of
    // environment_with().
    for (const auto& change : changes) {
        std::erase_if(variables, [&change](const auto& variable) { return variable.first == change.first; });
        variables.push_back(change);
    }
    return environment_with(variables);
}

// The pointers lead into the strings' own buffers: the vector must outlive the result and stay
// unchanged while it is in use. The closing null is how exec finds the end of the list.
std::vector<char*> c_strings(std::vector<std::string>& strings)
{
    std::vector<char*> out;
    for (std::string& text : strings) {
        out.push_back(text.data());
    }
    out.push_back(nullptr);
    return out;
}

// A terminal of our own: the programs look at whether their input is one to tell a start from a
// shell from one from a desktop entry. The master end stays open in the child for as long as it
// runs, since a terminal whose master is gone is hung up.
struct Terminal {
    // -1 stands for an end that is not open; spawn() tests for it before it uses or closes either
    // one.
    int master = -1;
    int slave = -1;
};

Terminal open_terminal()
{
    Terminal terminal;
    // O_NOCTTY keeps the new terminal from becoming the controlling terminal of the test process,
    // and O_CLOEXEC keeps it out of children started at the same time by other threads.
    terminal.master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    char name[64] = {};
    if (terminal.master < 0 || grantpt(terminal.master) != 0 || unlockpt(terminal.master) != 0 ||
        ptsname_r(terminal.master, name, sizeof name) != 0) {
        // With the slave still at -1, spawn() falls back to /dev/null for the child's input. The
        // master may be open here, and spawn() closes it in the parent.
        return terminal;
    }
    terminal.slave = open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    return terminal;
}

// fork and exec; output_fd and error_fd, when not -1, become the child's standard output and error.
// Its standard input is a terminal where started_from says so, else /dev/null.
pid_t spawn(std::vector<std::string> command, std::vector<std::string> environment, const std::string& directory,
            int output_fd, int keep_fd = -1, int error_fd = -1, StartedFrom started_from = StartedFrom::DESKTOP)
{
    // Both arrays are built before the fork, so that the child's branch has no memory to allocate:
    // in a process with several threads, another one could hold the allocator's lock at the moment
    // of the fork.
    std::vector<char*> argv = c_strings(command);
    std::vector<char*> envp = c_strings(environment);
    const Terminal terminal = started_from == StartedFrom::TERMINAL ? open_terminal() : Terminal{};
    const pid_t pid = fork();
    // The parent's side, also taken with -1 when the fork fails. The child has its own copies of
    // the terminal's ends, so ours can go.
    if (pid != 0) {
        for (const int fd : {terminal.master, terminal.slave}) {
            if (fd >= 0) {
                close(fd);
            }
        }
        return pid;
    }
    const int null_fd = open("/dev/null", O_RDWR);
    // dup2 makes copies without the close-on-exec flag, so the three standard streams survive the
    // exec even where the descriptor they come from was opened with O_CLOEXEC.
    dup2(terminal.slave >= 0 ? terminal.slave : null_fd, STDIN_FILENO);
    dup2(output_fd != -1 ? output_fd : null_fd, STDOUT_FILENO);
    dup2(error_fd != -1 ? error_fd : null_fd, STDERR_FILENO);
    // Whatever else the test process had open is shut here. A child that held the write end of
    // somebody else's pipe would keep that pipe's reader from seeing the end of file.
    for (int fd = 3; fd < 1024; ++fd) {
        if (fd != keep_fd && fd != terminal.master) {
            close(fd);
        }
    }
    // open_terminal() set close-on-exec on the master; the flag is cleared so that the child still
    // holds this end after the exec.
    if (terminal.master >= 0) {
        fcntl(terminal.master, F_SETFD, 0);
    }
    // The directory changes before the exec, so a relative path to the binary that contains a
    // slash is looked up from the new directory.
    if (!directory.empty() && chdir(directory.c_str()) != 0) {
        _exit(127);
    }
    execvpe(argv[0], argv.data(), envp.data());
    // _exit skips the exit handlers and buffered output copied from the parent, which exit would
    // run and write a second time. 127 is also the shell's status for a command it cannot find.
    _exit(127);
}

// A child killed by a signal gives -1, so a crash cannot be taken for the success status 0.
int exit_status(int wait_status) { return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1; }

// The check matters: kill() with -1, the value of a failed fork, would signal every process this
// user may signal. Waiting after the kill clears the zombie away.
void stop(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
    }
}

bool succeeded(const ToolResult& result) { return result.ended && result.status == 0; }

}  // namespace

VirtualDisplay::VirtualDisplay(int width, int height, SharedMemory shared_memory)
{
    int fds[2];
    if (pipe(fds) != 0) {
        return;
    }
    // A 1280 by 960 screen becomes "1280x960x24", the last number being the colour depth in bits.
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> arguments = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                          "-nolisten", "tcp", "-noreset"};
    if (shared_memory == SharedMemory::REFUSED) {
        arguments.insert(arguments.end(), {"-extension", "MIT-SHM"});
    }
    // The write end is passed as keep_fd because Xvfb is told its number on the command line and
    // must find it open under that same number.
    pid_ = spawn(arguments, environment_with({}), "", -1, fds[1]);
    // With our copy closed, a server that dies at once gives end of file on the read end, and the
    // loop below stops without waiting out its timeout.
    close(fds[1]);
    // Xvfb writes the number of the display it took once it accepts clients.
    std::string number;
    pollfd waiting{fds[0], POLLIN, 0};
    char c = 0;
    // The ten seconds apply to each byte, not to the whole number.
    while (poll(&waiting, 1, 10000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n') {
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        stop(pid_);
        pid_ = -1;
        return;
    }
    name_ = ":" + number;
}

VirtualDisplay::~VirtualDisplay() { stop(pid_); }

Program::Program(const VirtualDisplay& display, const std::string& binary, const std::vector<std::string>& arguments,
                 const std::string& working_directory, const Environment& changes, const std::string& error_log,
                 StartedFrom started_from, const std::string& output_log)
{
    std::vector<std::string> command{binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The logs are opened here in the parent, so their relative paths count from the test's
    // directory and not from working_directory. They start empty each time. A log that cannot be
    // opened gives -1, and that stream goes to /dev/null.
    const int error_fd = error_log.empty() ? -1 : ::open(error_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int output_fd =
        output_log.empty() ? -1 : ::open(output_log.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    pid_ = spawn(command, program_environment(display, changes), working_directory, output_fd, -1, error_fd,
                 started_from);
    for (const int fd : {error_fd, output_fd}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
}

Program::~Program() { stop(pid_); }

// Meant to be handed over as the changes of a program's environment, where its driver takes the
// place of the default "dummy" one.
Environment recording_audio_to(const std::string& audio_file)
{
    return {{"SDL_AUDIODRIVER", "disk"},
            {"SDL_DISKAUDIOFILE", audio_file},
            // The disk driver asks for the next buffer (10.7 ms of sound) after sleeping this long. A
            // stream behind the clock is set back on time by dropping what it has not yet played, one
            // ahead only runs slow: so it sleeps well under a buffer's length, also on a busy machine.
            {"SDL_DISKAUDIODELAY", "8"}};
}

// Looks every 20 ms whether the child has ended. status is written only when the result is true;
// once an end has been reported, a further call returns false.
bool Program::wait_end(int timeout_ms, int& status)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (pid_ > 0) {
        int wait_status = 0;
        if (waitpid(pid_, &wait_status, WNOHANG) == pid_) {
            // The process is reaped and its number may be given to another one, so it is forgotten
            // here; otherwise the destructor would kill whoever has it now.
            pid_ = -1;
            status = exit_status(wait_status);
            return true;
        }
        // The clock is read after the look at the child, so even a timeout of 0 looks once.
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

namespace {

// Runs a command to its end and collects its standard output and error.
ToolResult run_collecting(const std::vector<std::string>& command, std::vector<std::string> environment,
                          const std::string& directory, int timeout_ms, StartedFrom started_from = StartedFrom::DESKTOP)
{
    ToolResult result;
    int out_fds[2];
    int err_fds[2];
    if (pipe(out_fds) != 0) {
        return result;
    }
    if (pipe(err_fds) != 0) {
        close(out_fds[0]);
        close(out_fds[1]);
        return result;
    }
    const pid_t pid = spawn(command, std::move(environment), directory, out_fds[1], -1, err_fds[1], started_from);
    // A pipe reports its end only when every write end is closed, ours included; without these two
    // lines the loop below would run until the deadline.
    close(out_fds[1]);
    close(err_fds[1]);
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // Both pipes are watched together. Reading one to its end first could hang: the child would
    // block on the other once that pipe was full, and not get to finish.
    pollfd outputs[2] = {{out_fds[0], POLLIN, 0}, {err_fds[0], POLLIN, 0}};
    std::string* texts[2] = {&result.output, &result.errors};
    int open_outputs = 2;
    while (open_outputs > 0) {
        // One deadline covers the whole run: with a timeout of 5000 ms and 1200 ms gone, poll
        // waits for at most 3800 ms.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0 || poll(outputs, 2, static_cast<int>(left)) <= 0) {
            break;
        }
        for (int i = 0; i < 2; ++i) {
            // Any event counts, not just POLLIN: a closed pipe may report only a hang-up, and the
            // read that follows then returns 0 and retires it.
            if (outputs[i].fd < 0 || outputs[i].revents == 0) {
                continue;
            }
            char buffer[4096];
            const ssize_t got = read(outputs[i].fd, buffer, sizeof buffer);
            if (got <= 0) {
                outputs[i].fd = -1;   // poll skips it from now on
                --open_outputs;
            } else {
                texts[i]->append(buffer, static_cast<size_t>(got));
            }
        }
    }
    close(out_fds[0]);
    close(err_fds[0]);
    int wait_status = 0;
    // Closed outputs do not mean that the child has ended, so its end is awaited separately, up to
    // the same deadline. A child past it is killed, and the result holds the text read so far.
    while (waitpid(pid, &wait_status, WNOHANG) == 0) {
        if (Clock::now() > deadline) {
            stop(pid);
            return result;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    result.ended = true;
    result.status = exit_status(wait_status);
    return result;
}

}  // namespace

ToolResult run_tool(const VirtualDisplay& display, const std::vector<std::string>& command, int timeout_ms)
{
    // An empty directory leaves the tool in the test's own one. It gets the display but none of
    // the SDL settings that the programs under test are given.
    return run_collecting(command, environment_with({{"DISPLAY", display.name()}}), "", timeout_ms);
}

ToolResult run_program(const VirtualDisplay& display, const std::string& binary, const std::string& working_directory,
                       int timeout_ms, const Environment& changes, const std::vector<std::string>& arguments)
{
    std::vector<std::string> command{binary};
    command.insert(command.end(), arguments.begin(), arguments.end());
    // The terminal as standard input makes this look like a start from a shell.
    return run_collecting(command, program_environment(display, changes), working_directory, timeout_ms,
                          StartedFrom::TERMINAL);
}

std::string find_window(const VirtualDisplay& display, const std::string& title, int timeout_ms)
{
    // --sync makes xdotool wait for the window to appear, so timeout_ms bounds the wait. The title
    // is read as a regular expression, and the anchors keep it from matching inside a longer
    // title.
    const ToolResult found = run_tool(display, {"xdotool", "search", "--sync", "--name", "^" + title + "$"}, timeout_ms);
    if (!succeeded(found)) {
        return "";
    }
    // xdotool prints one id a line; the first is taken when several windows match.
    return found.output.substr(0, found.output.find('\n'));
}

namespace {

// The window's property of this name as bytes, empty when it has none.
std::string property_of(Display* x, Window window, const char* name)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    std::string value;
    // The length is counted in 32-bit units, so up to 4 MiB are read. AnyPropertyType accepts the
    // property whatever its type, which also fills in format.
    if (XGetWindowProperty(x, window, XInternAtom(x, name, False), 0, 1 << 20, False, AnyPropertyType, &type, &format,
                           &count, &after, &data) == Success &&
        data != nullptr) {
        // Xlib hands 32-bit items over as longs.
        const size_t item_bytes = format == 32 ? sizeof(long) : static_cast<size_t>(format / 8);
        // Where a long has 8 bytes, two items of format 32 take 16 bytes here, while five of
        // format 8 take 5.
        value.assign(reinterpret_cast<const char*>(data), count * item_bytes);
    }
    if (data != nullptr) {
        XFree(data);
    }
    return value;
}

// Goes through the direct children of the root window, where top-level windows sit as long as no
// window manager wraps them in frames of its own.
std::string message_box_among_windows(Display* x, const std::string& title)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::string found;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count) == 0) {
        return found;
    }
    const Atom dialog = XInternAtom(x, "_NET_WM_WINDOW_TYPE_DIALOG", False);
    for (unsigned int i = 0; i < count && found.empty(); ++i) {
        const std::string type = property_of(x, children[i], "_NET_WM_WINDOW_TYPE");
        // An Atom is as wide as the longs in which Xlib delivers 32-bit items, so the first one
        // can be read straight from the bytes. The size check comes first because a window without
        // the property gives an empty string.
        const bool is_dialog = type.size() >= sizeof(Atom) && *reinterpret_cast<const Atom*>(type.data()) == dialog;
        if (is_dialog && property_of(x, children[i], "_NET_WM_NAME") == title) {
            found = std::to_string(children[i]);
        }
    }
    if (children != nullptr) {
        XFree(children);
    }
    return found;
}

}  // namespace

std::string window_property(const VirtualDisplay& display, const std::string& window, const char* name)
{
    Display* x = XOpenDisplay(display.name().c_str());
    if (x == nullptr) {
        return "";
    }
    // window must hold a number: std::stoul throws on an empty string, which is what find_window()
    // returns when it finds nothing.
    const std::string value = property_of(x, std::stoul(window), name);
    XCloseDisplay(x);
    return value;
}

std::string find_message_box(const VirtualDisplay& display, const std::string& title, int timeout_ms)
{
    Display* x = XOpenDisplay(display.name().c_str());
    if (x == nullptr) {
        return "";
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    // The first look comes before the clock is asked, so a box already on the screen is found even
    // with a timeout of 0.
    std::string found = message_box_among_windows(x, title);
    while (found.empty() && Clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = message_box_among_windows(x, title);
    }
    XCloseDisplay(x);
    return found;
}

bool focus_window(const VirtualDisplay& display, const std::string& window)
{
    return succeeded(run_tool(display, {"xdotool", "windowfocus", "--sync", window}, 5000));
}

bool resize_window(const VirtualDisplay& display, const std::string& window, int width, int height)
{
    return succeeded(
        run_tool(display, {"xdotool", "windowsize", "--sync", window, std::to_string(width), std::to_string(height)}));
}

bool close_window(const VirtualDisplay& display, const std::string& window)
{
    Display* x = XOpenDisplay(display.name().c_str());
    if (x == nullptr) {
        return false;
    }
    // This is the message a window manager sends when the close button is pressed; the program
    // itself decides what to do about it.
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = std::stoul(window);
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // Success means that the event was sent, not that the window has closed. Closing the
    // connection afterwards flushes the event to the server.
    const Status sent = XSendEvent(x, event.xclient.window, False, NoEventMask, &event);
    XCloseDisplay(x);
    return sent != 0;
}

// No window is named, so the keys go to whichever one has the focus; call focus_window() first.
bool press_keys(const VirtualDisplay& display, const std::vector<std::string>& keys)
{
    std::vector<std::string> command{"xdotool", "key", "--delay", "30"};
    command.insert(command.end(), keys.begin(), keys.end());
    return succeeded(run_tool(display, command));
}

bool hold_key(const VirtualDisplay& display, const std::string& key, int hold_ms)
{
    const bool down = succeeded(run_tool(display, {"xdotool", "keydown", key}));
    std::this_thread::sleep_for(std::chrono::milliseconds(hold_ms));
    // The release stands before "&& down" so that it runs even when the press was reported as
    // failed; the other way round, a key could stay held down for the rest of the test.
    return succeeded(run_tool(display, {"xdotool", "keyup", key})) && down;
}

bool click(const VirtualDisplay& display, const std::string& window, int x, int y, int button)
{
    // Move and click share one xdotool run, so the button is pressed after the pointer has
    // arrived. x and y count from the window's corner.
    return succeeded(run_tool(display, {"xdotool", "mousemove", "--window", window, "--sync", std::to_string(x),
                                        std::to_string(y), "click", std::to_string(button)}));
}

bool capture_window(const VirtualDisplay& display, const std::string& window, const std::string& png_path,
                    Picture& picture)
{
    return succeeded(run_tool(display, {"import", "-window", window, "png:" + png_path})) &&
           read_png(png_path, picture);
}

uint32_t pixel(const Picture& picture, int x, int y)
{
    // Rows lie one after another: in a picture 1280 wide, x 3 and y 2 give index 2563. The unused
    // top byte is masked off, so colours compare as 0xRRGGBB. x and y must lie inside the picture,
    // as nothing checks them here.
    return picture.xrgb[static_cast<size_t>(y) * static_cast<size_t>(picture.width) + static_cast<size_t>(x)] & 0xFFFFFF;
}

int count_colour(const Picture& picture, const Region& region, uint32_t xrgb)
{
    int count = 0;
    // The region is clipped to the picture: one that starts at x -5 with a width of 10 counts
    // columns 0 to 4.
    for (int y = std::max(0, region.y); y < std::min(picture.height, region.y + region.height); ++y) {
        for (int x = std::max(0, region.x); x < std::min(picture.width, region.x + region.width); ++x) {
            count += pixel(picture, x, y) == xrgb;
        }
    }
    return count;
}

Region lit_bounds(const Picture& picture)
{
    // The bounds start inside out, so that the first lit pixel sets all four. In an all-black
    // picture right stays -1, which selects the empty region at the end.
    int left = picture.width, top = picture.height, right = -1, bottom = -1;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (pixel(picture, x, y) != 0) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    return right < 0 ? Region{} : Region{left, top, right - left + 1, bottom - top + 1};
}

std::vector<std::string> read_lines(const std::string& path)
{
    // A file that is not there gives no lines rather than an error, which lets wait_for_line()
    // begin before the program has created its log.
    std::vector<std::string> lines;
    std::ifstream file(path);
    for (std::string line; std::getline(file, line);) {
        lines.push_back(line);
    }
    return lines;
}

bool wait_for_line(const std::string& path, const std::string& line, int timeout_ms)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        // The file is read afresh on each round, and the line must match as a whole.
        const std::vector<std::string> lines = read_lines(path);
        if (std::find(lines.begin(), lines.end(), line) != lines.end()) {
            return true;
        }
        if (Clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::vector<float> read_audio(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Bytes at the end that do not fill a float are dropped: 10 bytes give 2 samples.
    std::vector<float> samples(bytes.size() / sizeof(float));
    std::memcpy(samples.data(), bytes.data(), samples.size() * sizeof(float));
    return samples;
}

namespace {

// The speaker's silence is exact zeros; an edge of the wave that falls in the middle of a sample
// gives a value near zero too, but only for that one sample.
constexpr float SILENCE_LEVEL = 1e-4f;
// At 48000 samples a second, for example, this would be 24 samples.
constexpr size_t SHORTEST_SILENCE = AUDIO_RATE_HZ / 2000;   // half a millisecond
// Two half-cycles belong to one tone when their lengths differ by less than this part: the
// closest neighbouring tones of our effects are 6 % apart, and edges are measured exactly.
constexpr double SAME_PITCH = 0.02;

bool quiet(float sample) { return std::fabs(sample) < SILENCE_LEVEL; }

// The stretches of sound between silences, as [first, end) sample indices.
std::vector<std::pair<size_t, size_t>> sounding_stretches(std::span<const float> samples)
{
    std::vector<std::pair<size_t, size_t>> out;
    size_t i = 0;
    while (i < samples.size()) {
        while (i < samples.size() && quiet(samples[i])) {
            ++i;
        }
        const size_t first = i;
        // One past the last loud sample so far. The stretch ends here, so the silence that closes
        // it is left out, while a shorter quiet gap stays inside.
        size_t quiet_from = i;
        for (; i < samples.size(); ++i) {
            if (!quiet(samples[i])) {
                // With a limit of 24 samples and the last loud one at 99, quiet_from is 100 and
                // the loop stops at i = 123.
                quiet_from = i + 1;
            } else if (i + 1 - quiet_from >= SHORTEST_SILENCE) {
                break;
            }
        }
        if (quiet_from > first) {
            out.emplace_back(first, quiet_from);
        }
    }
    return out;
}

// Where the square wave flips, in samples. Each sample is the wave's average over its time slot,
// so a sample between the two levels tells how far into its slot the edge lies.
std::vector<double> edges(std::span<const float> stretch)
{
    // The stretch must not be empty. sounding_stretches() sees to that and begins it with a loud
    // sample, so the amplitude is above zero and can be divided by.
    float amplitude = 0.0f;
    for (float sample : stretch) {
        amplitude = std::max(amplitude, std::fabs(sample));
    }
    std::vector<double> out;
    float level = stretch.front() > 0.0f ? amplitude : -amplitude;
    for (size_t i = 0; i < stretch.size(); ++i) {
        const float sample = stretch[i];
        // The sample already sits at the opposite level, so the edge fell exactly on the slot's
        // start; the formula below then gives a part of 0.
        const bool flipped = std::fabs(sample + level) <= amplitude * 1e-3f;
        if (std::fabs(sample - level) <= amplitude * 1e-3f) {
            continue;
        }
        // Where the sound stops inside the last sample, the wave went silent, it did not flip.
        if (!flipped && i + 1 == stretch.size()) {
            break;
        }
        // With amplitude 0.5, level +0.5 and a sample of 0.25 this is (0.5 + 0.25) / 1.0 = 0.75:
        // three quarters of the slot passed before the flip. On the negative level the sign is
        // turned, so the same sum serves both directions.
        const double part_before = (amplitude + (level > 0.0f ? sample : -sample)) / (2.0 * amplitude);
        out.push_back(double(i) + part_before);
        level = -level;
    }
    return out;
}

}  // namespace

// No samples at all count as silent.
bool is_silent(std::span<const float> samples) { return std::all_of(samples.begin(), samples.end(), quiet); }

std::vector<Tone> tones(std::span<const float> samples)
{
    std::vector<Tone> out;
    for (const auto& [first, end] : sounding_stretches(samples)) {
        const std::vector<double> at = edges(samples.subspan(first, end - first));
        // The tone from edge at[from] to edge at[to]; less than a whole cycle is a click, not a tone.
        auto heard = [&](size_t from, size_t to) {
            if (to >= from + 2) {
                // Edges at 0, 60 and 120 at 48000 samples a second give a half-cycle of 60, a
                // frequency of 48000 / 120 = 400 Hz and a length of 2.5 ms. Edge positions count
                // from the stretch's start, hence the added seconds_of(first).
                const double half_cycle = (at[to] - at[from]) / double(to - from);
                out.push_back({seconds_of(first) + at[from] / AUDIO_RATE_HZ, (at[to] - at[from]) / AUDIO_RATE_HZ,
                               AUDIO_RATE_HZ / (2.0 * half_cycle)});
            }
        };
        size_t from = 0;
        for (size_t edge = 1; edge + 1 < at.size(); ++edge) {
            // The next half-cycle is held against the mean of the tone so far. With a mean of 60
            // the limit is 1.2: a half-cycle of 61 continues the tone, one of 62 ends it, and that
            // edge begins the next.
            const double half_cycle = (at[edge] - at[from]) / double(edge - from);
            if (std::fabs(at[edge + 1] - at[edge] - half_cycle) > SAME_PITCH * half_cycle) {
                heard(from, edge);
                from = edge;
            }
        }
        // The last tone has no change of pitch to end it. Without the check, at.size() - 1 would
        // wrap round for a stretch with no edges.
        if (!at.empty()) {
            heard(from, at.size() - 1);
        }
    }
    return out;
}

double strongest_frequency_hz(std::span<const float> samples)
{
    std::vector<Tone> heard = tones(samples);
    // Tones of one pitch heard at several times add up.
    std::sort(heard.begin(), heard.end(), [](const Tone& a, const Tone& b) { return a.frequency_hz < b.frequency_hz; });
    // Stays 0 when no tone is heard, which is then the result.
    double best_hz = 0.0;
    double best_s = 0.0;
    for (size_t i = 0; i < heard.size();) {
        double length_s = 0.0;
        double weighted_hz = 0.0;
        size_t j = i;
        // Sorting has put like pitches side by side, and a group reaches 2 % above its lowest. The
        // tone at i meets its own limit, so j moves on at least once and the outer loop ends.
        for (; j < heard.size() && heard[j].frequency_hz <= heard[i].frequency_hz * (1.0 + SAME_PITCH); ++j) {
            length_s += heard[j].length_s;
            // Longer tones weigh more: 400 Hz for 0.3 s and 404 Hz for 0.1 s average to 401 Hz.
            weighted_hz += heard[j].frequency_hz * heard[j].length_s;
        }
        if (length_s > best_s) {
            best_s = length_s;
            best_hz = weighted_hz / length_s;
        }
        i = j;
    }
    return best_hz;
}

}  // namespace e2e
