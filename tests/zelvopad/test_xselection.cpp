// The text of another program's selection read from its owner on a real X
// server (Xvfb, started here): owners written here as such programs serve
// their selections (the whole text in one property, or incrementally in
// pieces as the reader deletes them, or Latin-1 only), owners that never
// answer or stop in the middle, and none at all. The reader tells the size
// before any of the text, hands over the exact bytes a bounded chunk at a
// time, and stops at once where the sink gives up.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "pad_support.h"
#include "textview.h"
#include "xselection.h"

#ifdef ZELVOPAD_XCB
#include <xcb/xcb.h>
#endif

extern char** environ;

namespace xseltest {

using zpad::SelectionEncoding;
using zpad::SelectionOutcome;

constexpr std::size_t KiB = 1024;
constexpr std::size_t MiB = 1024 * KiB;

// n bytes of every value, NUL among them, in an order that does not repeat
// within a piece.
std::string bytes_of(std::size_t n, std::uint32_t seed) {
    std::string s(n, '\0');
    std::uint32_t x = seed;
    for (auto& c : s) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return s;
}

// What the sink heard, and where it gives up.
struct Heard {
    int sizes = 0;
    std::uint64_t bytes = 0;
    bool lowerBound = false;
    SelectionEncoding encoding = SelectionEncoding::Utf8;
    bool pieceBeforeSize = false;
    std::string text;
    int pieces = 0;
    std::size_t largest = 0;
    int giveUpAt = -1;  // pieces after which it gives up; 0: at the size; -1: never

    zpad::SelectionSink sink() {
        return {[this](std::uint64_t b, bool lower, SelectionEncoding e) {
                    ++sizes;
                    bytes = b;
                    lowerBound = lower;
                    encoding = e;
                    return giveUpAt != 0;
                },
                [this](std::string_view piece) {
                    if (sizes == 0) pieceBeforeSize = true;
                    text.append(piece);
                    ++pieces;
                    largest = std::max(largest, piece.size());
                    return giveUpAt < 0 || pieces < giveUpAt;
                }};
    }
};

#ifdef ZELVOPAD_XCB

std::optional<std::string> program_on_path(const char* name) {
    const char* path = std::getenv("PATH");
    std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    std::size_t from = 0;
    while (from <= dirs.size()) {
        const std::size_t to = std::min(dirs.find(':', from), dirs.size());
        const std::string file = dirs.substr(from, to - from) + "/" + name;
        if (::access(file.c_str(), X_OK) == 0) return file;
        from = to + 1;
    }
    return std::nullopt;
}

// An X server of the tests' own, on a display it picks itself (-displayfd).
class Xvfb {
public:
    // Empty display(): Xvfb is not installed; why(): it did not start.
    Xvfb() {
        const auto program = program_on_path("Xvfb");
        if (!program) return;
        int fds[2];
        if (::pipe(fds) != 0) {
            why_ = "no pipe";
            return;
        }
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb",     "-displayfd", fd.c_str(), "-nolisten",  "tcp",
                              "-noreset", "-screen",    "0",        "320x240x24", nullptr};
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const int spawned =
            posix_spawn(&pid_, program->c_str(), &actions, nullptr, const_cast<char* const*>(argv), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (spawned != 0) {
            pid_ = -1;
            why_ = "Xvfb did not start: " + std::string(std::strerror(spawned));
        } else {
            // It writes the display's number when it takes connections.
            std::string number;
            pollfd p{fds[0], POLLIN, 0};
            char c = 0;
            while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number.push_back(c);
            if (number.empty())
                why_ = "Xvfb told no display";
            else
                display_ = ":" + number;
        }
        ::close(fds[0]);
    }
    ~Xvfb() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;

    const std::string& display() const { return display_; }
    const std::string& why() const { return why_; }

private:
    pid_t pid_ = -1;
    std::string display_;
    std::string why_;
};

enum class Serving : std::uint8_t {
    Whole,        // the text as asked (UTF8_STRING, STRING), incrementally when long
    StringOnly,   // refuses UTF8_STRING, gives STRING
    Refuses,      // refuses every target
    Silent,       // never answers
    StopsMidway,  // stops sending pieces after stopAfter of them
};

struct OwnerSetup {
    std::string text{};
    Serving serving = Serving::Whole;
    std::string primary{};            // the text of PRIMARY, owned where not empty
    std::string type{};               // the type it answers with; empty: the one asked for
    std::uint8_t format = 8;          // and its format
    std::size_t incrAbove = 4 * MiB;  // longer texts go incrementally
    std::size_t piece = 64 * KiB;     // the size of each piece then
    bool noBound = false;             // an empty INCR property in place of the lower bound, as xclip writes
    int stopAfter = 0;                // with StopsMidway
};

// A program that owns CLIPBOARD (and PRIMARY) and serves it, on a connection
// of its own, in a thread, as owners do (ICCCM, section 2).
class Owner {
public:
    Owner(const std::string& display, OwnerSetup setup) : setup_(std::move(setup)) {
        c_ = xcb_connect(display.c_str(), nullptr);
        if (xcb_connection_has_error(c_) != 0) return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c_)).data;
        window_ = xcb_generate_id(c_);
        xcb_create_window(c_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        clipboard_ = atom("CLIPBOARD");
        utf8_ = atom("UTF8_STRING");
        incr_ = atom("INCR");
        answerType_ = setup_.type.empty() ? XCB_NONE : atom(setup_.type.c_str());
        xcb_set_selection_owner(c_, window_, clipboard_, XCB_CURRENT_TIME);
        if (!setup_.primary.empty()) xcb_set_selection_owner(c_, window_, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
        owns_ = owner_of(clipboard_) == window_;
        if (owns_) thread_ = std::thread([this] { serve(); });
    }
    // Lets the selections go before the next test, which may expect none.
    ~Owner() {
        stop();
        if (owns_) {
            xcb_set_selection_owner(c_, XCB_NONE, clipboard_, XCB_CURRENT_TIME);
            xcb_set_selection_owner(c_, XCB_NONE, XCB_ATOM_PRIMARY, XCB_CURRENT_TIME);
            (void)owner_of(clipboard_);
        }
        xcb_disconnect(c_);
    }
    Owner(const Owner&) = delete;
    Owner& operator=(const Owner&) = delete;

    // Stops serving: the counts below are final then.
    void stop() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
    }
    bool owns() const { return owns_; }
    int requests() const { return requests_; }
    // The pieces of incremental transfers that reached the reader's window.
    int pieces_delivered() const { return delivered_; }

private:
    struct Transfer {
        xcb_window_t requestor = XCB_NONE;
        xcb_atom_t property = XCB_NONE;
        xcb_atom_t type = XCB_NONE;
        const std::string* text = nullptr;
        std::size_t offset = 0;
        int pieces = 0;
        bool done = true;
    };

    xcb_atom_t atom(const char* name) {
        auto* r = xcb_intern_atom_reply(c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
                                        nullptr);
        const xcb_atom_t a = r != nullptr ? r->atom : XCB_NONE;
        std::free(r);
        return a;
    }
    xcb_window_t owner_of(xcb_atom_t selection) {
        auto* r = xcb_get_selection_owner_reply(c_, xcb_get_selection_owner(c_, selection), nullptr);
        const xcb_window_t w = r != nullptr ? r->owner : XCB_NONE;
        std::free(r);
        return w;
    }

    void serve() {
        while (!stop_) {
            pollfd p{xcb_get_file_descriptor(c_), POLLIN, 0};
            ::poll(&p, 1, 20);
            while (xcb_generic_event_t* e = xcb_poll_for_event(c_)) {
                const int type = e->response_type & 0x7f;
                if (type == XCB_SELECTION_REQUEST)
                    answer(*reinterpret_cast<xcb_selection_request_event_t*>(e));
                else if (type == XCB_PROPERTY_NOTIFY)
                    next_piece(*reinterpret_cast<xcb_property_notify_event_t*>(e));
                std::free(e);
            }
            xcb_flush(c_);
            if (xcb_connection_has_error(c_) != 0) return;
        }
    }

    bool gives(xcb_atom_t target) const {
        switch (setup_.serving) {
            case Serving::StringOnly:
                return target == XCB_ATOM_STRING;
            case Serving::Refuses:
                return false;
            default:
                return target == utf8_ || target == XCB_ATOM_STRING;
        }
    }

    void answer(const xcb_selection_request_event_t& request) {
        ++requests_;
        if (setup_.serving == Serving::Silent) return;
        const std::string& text = request.selection == XCB_ATOM_PRIMARY ? setup_.primary : setup_.text;
        const xcb_atom_t property = gives(request.target) ? request.property : XCB_NONE;
        const xcb_atom_t type = answerType_ != XCB_NONE ? answerType_ : request.target;
        if (property != XCB_NONE && text.size() > setup_.incrAbove) {
            // The reader's deletions of the property ask for the pieces.
            const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb_change_window_attributes(c_, request.requestor, XCB_CW_EVENT_MASK, &events);
            const auto bound = static_cast<std::uint32_t>(text.size());
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, incr_, 32,
                                setup_.noBound ? 0 : 1, &bound);
            transfer_ = Transfer{request.requestor, property, type, &text, 0, 0, false};
        } else if (property != XCB_NONE) {
            xcb_change_property(c_, XCB_PROP_MODE_REPLACE, request.requestor, property, type, setup_.format,
                                static_cast<std::uint32_t>(text.size() / (setup_.format / 8)), text.data());
        }
        xcb_selection_notify_event_t notify{};
        notify.response_type = XCB_SELECTION_NOTIFY;
        notify.time = request.time;
        notify.requestor = request.requestor;
        notify.selection = request.selection;
        notify.target = request.target;
        notify.property = property;
        xcb_send_event(c_, 0, request.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&notify));
    }

    void next_piece(const xcb_property_notify_event_t& e) {
        Transfer& t = transfer_;
        if (t.done || e.window != t.requestor || e.atom != t.property || e.state != XCB_PROPERTY_DELETE) return;
        if (setup_.serving == Serving::StopsMidway && t.pieces == setup_.stopAfter) return;
        const std::size_t n = std::min(setup_.piece, t.text->size() - t.offset);
        // Checked: a piece written after the reader's window is gone does
        // not count as delivered.
        const auto cookie = xcb_change_property_checked(c_, XCB_PROP_MODE_REPLACE, t.requestor, t.property, t.type, 8,
                                                        static_cast<std::uint32_t>(n), t.text->data() + t.offset);
        xcb_generic_error_t* error = xcb_request_check(c_, cookie);
        if (error == nullptr && n > 0) ++delivered_;
        std::free(error);
        t.offset += n;
        ++t.pieces;
        t.done = n == 0 || error != nullptr;
    }

    OwnerSetup setup_;
    xcb_connection_t* c_ = nullptr;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_NONE, utf8_ = XCB_NONE, incr_ = XCB_NONE, answerType_ = XCB_NONE;
    bool owns_ = false;
    Transfer transfer_;
    std::atomic<int> requests_{0};
    std::atomic<int> delivered_{0};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// The server, shared by the tests of the suite; each test has owners of
// its own.
class SelectionRead : public ::testing::Test {
protected:
    static void SetUpTestSuite() { server_ = new Xvfb; }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    void SetUp() override {
        if (server_->display().empty() && server_->why().empty()) GTEST_SKIP() << "Xvfb is not installed";
        ASSERT_TRUE(server_->why().empty()) << server_->why();
    }
    static const std::string& display() { return server_->display(); }

    static Xvfb* server_;
};
Xvfb* SelectionRead::server_ = nullptr;

// Whole texts and incremental ones, of each encoding and type, as their
// owners give them: the size before any piece (the whole size, or the lower
// bound of an incremental transfer), then pieces of at most the chunk that
// make up the owner's bytes exactly.
TEST_F(SelectionRead, TextsComeWithTheirSizeFirstAndThenExactlyInBoundedPieces) {
    const std::string latin1 = [] {
        std::string s;
        for (int b = 0x20; b < 0x100; ++b) s.push_back(static_cast<char>(b));
        return s;
    }();
    constexpr auto Utf8 = SelectionEncoding::Utf8;
    constexpr auto Latin1 = SelectionEncoding::Latin1;
    struct Case {
        const char* what;
        const char* selection;
        OwnerSetup owner;
        SelectionEncoding encoding;
        int minPieces;
    };
    // clang-format off
    const Case cases[] = {
        {"a line of UTF-8", "CLIPBOARD", {.text = "(1) Ceres \xe2\x80\x94 2,7 AU \xc3\xa9t\xc3\xa9\n"}, Utf8, 1},
        {"PRIMARY, where CLIPBOARD holds another text", "PRIMARY",
         {.text = "clipboard", .primary = "primary\nselection"}, Utf8, 1},
        {"an empty text", "CLIPBOARD", {.text = ""}, Utf8, 0},
        {"3 MiB in one property, read in chunks", "CLIPBOARD", {.text = bytes_of(3 * MiB + 5, 1)}, Utf8, 4},
        {"20 MB incrementally in pieces of 64 KiB", "CLIPBOARD", {.text = bytes_of(20000000, 2)}, Utf8, 306},
        {"6 MiB incrementally in pieces of 3 MiB, each read in chunks", "CLIPBOARD",
         {.text = bytes_of(6 * MiB + 3, 3), .piece = 3 * MiB}, Utf8, 7},
        {"an incremental owner that tells no lower bound", "CLIPBOARD",
         {.text = bytes_of(5 * MiB, 5), .noBound = true}, Utf8, 80},
        {"an owner of Latin-1 only", "CLIPBOARD", {.text = latin1, .serving = Serving::StringOnly}, Latin1, 1},
        {"an owner of Latin-1 only, incrementally", "CLIPBOARD",
         {.text = bytes_of(5 * MiB, 4), .serving = Serving::StringOnly}, Latin1, 80},
        {"an owner that answers with a type of its own, 8-bit", "CLIPBOARD",
         {.text = "text/plain from a browser", .type = "text/plain;charset=utf-8"}, Utf8, 1},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner(display(), c.owner);
        ASSERT_TRUE(owner.owns());
        Heard heard;
        const auto read = zpad::read_selection(display(), c.selection, 0, heard.sink());
        EXPECT_EQ(read.outcome, SelectionOutcome::Text) << read.reason;
        const std::string& expected = std::string(c.selection) == "PRIMARY" ? c.owner.primary : c.owner.text;
        EXPECT_EQ(heard.sizes, 1);
        EXPECT_FALSE(heard.pieceBeforeSize);
        const bool incremental = expected.size() > c.owner.incrAbove;
        EXPECT_EQ(heard.lowerBound, incremental);
        // The owners here tell the exact size as the lower bound, or none.
        EXPECT_EQ(heard.bytes, incremental && c.owner.noBound ? 0 : expected.size());
        EXPECT_EQ(heard.encoding, c.encoding);
        EXPECT_TRUE(heard.text == expected) << heard.text.size() << " bytes of " << expected.size();
        EXPECT_GE(heard.pieces, c.minPieces);
        EXPECT_LE(heard.largest, zpad::kSelectionChunk);
    }
}

// A sink that gives up ends the read at once: at the size, no piece is
// handed over, and an incremental owner is not asked for any; after a few
// pieces, the owner is asked for no more.
TEST_F(SelectionRead, ASinkThatGivesUpEndsTheReadBeforeTheRestIsSent) {
    struct Case {
        const char* what;
        std::size_t bytes;
        int giveUpAt;
    };
    const Case cases[] = {
        {"a short text, at its size", 100, 0},
        {"3 MiB in one property, at its size", 3 * MiB, 0},
        {"20 MB incrementally, at its lower bound", 20000000, 0},
        {"20 MB incrementally, after three pieces", 20000000, 3},
        {"3 MiB in one property, after its first chunk", 3 * MiB, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = bytes_of(c.bytes, 7);
        Owner owner(display(), {.text = text});
        ASSERT_TRUE(owner.owns());
        Heard heard;
        heard.giveUpAt = c.giveUpAt;
        const auto read = zpad::read_selection(display(), "CLIPBOARD", 0, heard.sink());
        EXPECT_EQ(read.outcome, SelectionOutcome::GivenUp) << read.reason;
        EXPECT_EQ(heard.sizes, 1);
        EXPECT_EQ(heard.pieces, c.giveUpAt);
        EXPECT_EQ(heard.text, text.substr(0, heard.text.size()));
        owner.stop();
        if (c.bytes > OwnerSetup{}.incrAbove) {
            EXPECT_EQ(owner.pieces_delivered(), c.giveUpAt);
        }
    }
}

// An owner that never answers, or stops sending pieces, ends the read after
// the wait with NoAnswer and says so; the read does not hang.
TEST_F(SelectionRead, OwnersThatDoNotAnswerEndTheReadAfterTheWait) {
    using namespace std::chrono_literals;
    struct Case {
        const char* what;
        OwnerSetup owner;
        const char* reason;
        int pieces;
    };
    const Case cases[] = {
        {"never answers",
         {.text = "never given", .serving = Serving::Silent},
         "no answer from the owner of CLIPBOARD within 300 ms",
         0},
        {"stops after five pieces of 64 KiB",
         {.text = bytes_of(8 * MiB, 9), .serving = Serving::StopsMidway, .stopAfter = 5},
         "the owner of CLIPBOARD stopped in the middle of the text: no piece within 300 ms",
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner(display(), c.owner);
        ASSERT_TRUE(owner.owns());
        Heard heard;
        const auto start = std::chrono::steady_clock::now();
        const auto read = zpad::read_selection(display(), "CLIPBOARD", 0, heard.sink(), 300ms);
        const auto took = std::chrono::steady_clock::now() - start;
        EXPECT_GE(took, 300ms);
        EXPECT_LT(took, 10s);  // it does not hang
        EXPECT_EQ(read.outcome, SelectionOutcome::NoAnswer);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(heard.pieces, c.pieces);
        EXPECT_EQ(heard.text, c.owner.text.substr(0, heard.text.size()));
        owner.stop();
        // A silent owner is asked once: its silence is not taken for a
        // refusal of UTF-8 that STRING might answer.
        EXPECT_EQ(owner.requests(), 1);
    }
}

// Without an owner, or where the owner has no text to give, there is no
// text, and the sink hears nothing: no owner at all (nothing is asked of
// anyone), an owner that refuses UTF-8 and Latin-1 alike (asked once for
// each), an owner that answers with 32-bit data.
TEST_F(SelectionRead, WithoutAnOwnerOrItsTextThereIsNoText) {
    for (const char* selection : {"CLIPBOARD", "PRIMARY", "XdndSelection"}) {
        SCOPED_TRACE(selection);
        Heard heard;
        const auto read = zpad::read_selection(display(), selection, 0, heard.sink());
        EXPECT_EQ(read.outcome, SelectionOutcome::NoText) << read.reason;
        EXPECT_EQ(heard.sizes, 0);
    }
    struct Case {
        const char* what;
        OwnerSetup owner;
        int requests;
    };
    const Case cases[] = {
        {"refuses every target", {.text = "kept", .serving = Serving::Refuses}, 2},
        {"answers with 32-bit data", {.text = "abcdefgh", .type = "INTEGER", .format = 32}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Owner owner(display(), c.owner);
        ASSERT_TRUE(owner.owns());
        Heard heard;
        const auto read = zpad::read_selection(display(), "CLIPBOARD", 0, heard.sink());
        EXPECT_EQ(read.outcome, SelectionOutcome::NoText) << read.reason;
        EXPECT_EQ(heard.sizes, 0);
        EXPECT_EQ(heard.pieces, 0);
        owner.stop();
        EXPECT_EQ(owner.requests(), c.requests);
    }
}

// The clipboard of the X server on display, which another program holds
// (the window here shows on no X server).
struct ServerClipboard : zpad::ForeignText {
    explicit ServerClipboard(std::string display) : display_(std::move(display)) {}
    bool foreign(zpad::PasteSource) const override { return true; }
    zpad::SelectionRead read(zpad::PasteSource, const zpad::SelectionSink& sink) override {
        return zpad::read_selection(display_, "CLIPBOARD", 0, sink);
    }
    std::string display_;
};

// A paste into the editor's window of a text that a program on the X
// server holds, read over the server: a text that fits goes in exact; one
// that the memory's room does not hold is given up as it comes (an owner
// that tells no size, as xclip does: 20 MB of lines, or 3,000,000 lines
// ended by a CR alone), and an owner that never answers is reported; in
// each the text and the word the user typed stay as they were.
TEST_F(SelectionRead, APasteIntoTheEditorIsPricedAsTheTextComesOverTheServer) {
    std::string lines;
    for (int i = 0; lines.size() < 2 * MiB; ++i) lines += "line " + std::to_string(i) + " caf\xC3\xA9\n";
    std::string many;
    while (many.size() < 20 * MiB) many += std::string(98, 'm') + "\n";
    const struct {
        const char* what;
        OwnerSetup owner;
        std::uint64_t room;   // of the memory; 0: any
        const char* message;  // the start of the message; nullptr: pasted
    } cases[] = {
        {"2 MiB of lines, in one property", {.text = lines}, 0, nullptr},
        {"2 MiB of lines, incrementally, no size told", {.text = lines, .incrAbove = MiB, .noBound = true}, 0, nullptr},
        {"20 MB of lines, no size told, where 10 MiB are left",
         {.text = many, .incrAbove = MiB, .noBound = true},
         10 * MiB,
         "The text of the Clipboard cannot be pasted: its first "},
        {"3,000,000 lines ended by a CR alone, no size told, where 40 MiB are left",
         {.text = std::string(3000000, '\r'), .incrAbove = MiB, .noBound = true},
         40 * MiB,
         "The text of the Clipboard cannot be pasted: its first "},
        {"an owner that never answers",
         {.text = "never", .serving = Serving::Silent},
         0,
         "The text of the Clipboard cannot be pasted: the program that holds it does not answer."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        padtest::Pad pad;
        ASSERT_TRUE(pad.window.loadFile(pad.file(QStringLiteral("lines.txt"), "first line\r\nlast line\r\n")));
        zpad::TextView& view = padtest::view_of(pad);
        view.setForeignText(std::make_unique<ServerClipboard>(display()));
        // The widget pastes only where its own clipboard offers something,
        // as the X server's always does.
        QGuiApplication::clipboard()->setText(QStringLiteral("not this"));
        if (c.room != 0) {
            view.setMemory([room = c.room] {
                constexpr std::uint64_t kGroup = std::uint64_t{300} << 20;
                return fw::Memory{.bytes = kGroup,
                                  .taken = kGroup - room,
                                  .source = fw::Memory::Source::ControlGroup,
                                  .group = "/zt"};
            });
        } else {
            view.setMemory(padtest::ample_memory);
        }
        QTest::keyClicks(&view, QStringLiteral("typed "));
        const QString before = pad.text();
        Owner owner(display(), c.owner);
        ASSERT_TRUE(owner.owns());
        const int start = view.textCursor().position();
        QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
        owner.stop();
        if (c.message == nullptr) {
            EXPECT_TRUE(pad.boxes.shown.empty());
            EXPECT_EQ(view.textOf(start, view.textCursor().position()), QString::fromUtf8(c.owner.text));
            continue;
        }
        ASSERT_EQ(pad.boxes.shown.size(), 1u);
        EXPECT_EQ(pad.boxes.shown[0].text.rfind(c.message, 0), 0u) << pad.boxes.shown[0].text;
        EXPECT_EQ(pad.text(), before);
        EXPECT_TRUE(pad.window.save());
        EXPECT_EQ(padtest::read_bytes(pad.window.path()), "typed first line\r\nlast line\r\n");
    }
}

#endif  // ZELVOPAD_XCB

// Without an X server the read fails and says why; so it does in a build
// without libxcb.
TEST(SelectionReadWithoutServer, FailsAndSaysWhy) {
    // A display whose socket is not there: no server listens on it.
    int number = 900;
    while (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number))) ++number;
    const std::string display = ":" + std::to_string(number);
    Heard heard;
    auto read = zpad::read_selection(display, "CLIPBOARD", 0, heard.sink());
    EXPECT_EQ(read.outcome, SelectionOutcome::Failed);
    EXPECT_FALSE(read.reason.empty());
#ifdef ZELVOPAD_XCB
    EXPECT_EQ(read.reason, "no connection to the X server of display " + display);
    // No display named, and none in the environment.
    const char* was = std::getenv("DISPLAY");
    const std::optional<std::string> saved = was != nullptr ? std::optional<std::string>(was) : std::nullopt;
    ::unsetenv("DISPLAY");
    read = zpad::read_selection("", "CLIPBOARD", 0, heard.sink());
    if (saved) ::setenv("DISPLAY", saved->c_str(), 1);
    EXPECT_EQ(read.outcome, SelectionOutcome::Failed);
    EXPECT_EQ(read.reason, "no X display is set (DISPLAY)");
#endif
    EXPECT_EQ(heard.sizes, 0);
}

}  // namespace xseltest
