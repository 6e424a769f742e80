#include "xselection.h"

#ifdef ZELVOPAD_XCB
#include <poll.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#endif

namespace zpad {

#ifdef ZELVOPAD_XCB
namespace {

using XselClock = std::chrono::steady_clock;

// Replies and events of libxcb are blocks of malloc that the caller frees.
struct XcbFree {
    void operator()(void* p) const { std::free(p); }
};
template <class T>
using XcbPtr = std::unique_ptr<T, XcbFree>;

// The reader's own connection to the X server. Closing it destroys the
// reader's window, and with it the property the owner writes to: that ends
// a transfer the owner has begun (it stops hearing of deletions and gives
// up on its side).
class XcbConnection {
public:
    explicit XcbConnection(const std::string& display)
        : c_(xcb_connect(display.empty() ? nullptr : display.c_str(), &screen_)) {}
    ~XcbConnection() { xcb_disconnect(c_); }  // also frees a connection that failed
    XcbConnection(const XcbConnection&) = delete;
    XcbConnection& operator=(const XcbConnection&) = delete;

    xcb_connection_t* get() const { return c_; }
    int screen() const { return screen_; }

private:
    int screen_ = 0;
    xcb_connection_t* c_;
};

std::string spell_wait(std::chrono::milliseconds wait) {
    const long long ms = wait.count();
    return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

enum class Waited : std::uint8_t { Ready, Late, Broken };

// One read of a selection: its connection, window and atoms, and the end of
// the read once one is known.
class SelectionReader {
public:
    SelectionReader(const std::string& display, const std::string& selection, std::uint32_t time,
                    const SelectionSink& sink, std::chrono::milliseconds wait)
        : display_(display), name_(selection), time_(time), sink_(sink), wait_(wait), x_(display) {}

    SelectionRead run();

private:
    xcb_connection_t* c() const { return x_.get(); }
    SelectionRead end(SelectionOutcome outcome, std::string reason = {}) const {
        return SelectionRead{outcome, std::move(reason)};
    }
    SelectionRead failed(const std::string& reason) const { return end(SelectionOutcome::Failed, reason); }
    SelectionRead broken() const { return failed("the connection to the X server broke"); }
    SelectionRead changed() const { return failed("the owner of " + name_ + " changed the text while it was read"); }

    Waited wait_until(XselClock::time_point deadline, const std::function<bool()>& ready);
    template <class Reply>
    XcbPtr<Reply> reply(unsigned int sequence);
    XcbPtr<xcb_generic_event_t> event(const std::function<bool(const xcb_generic_event_t&)>& wanted);
    XcbPtr<xcb_get_property_reply_t> property(std::uint32_t offset, std::uint32_t length);
    bool convert(xcb_atom_t target);
    bool hand_over(const xcb_get_property_reply_t& first);
    bool incremental(SelectionEncoding encoding);

    const std::string display_;
    const std::string name_;
    const std::uint32_t time_;
    const SelectionSink& sink_;
    const std::chrono::milliseconds wait_;
    XcbConnection x_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t selection_ = XCB_NONE;
    xcb_atom_t utf8_ = XCB_NONE;
    xcb_atom_t incr_ = XCB_NONE;
    xcb_atom_t property_ = XCB_NONE;    // ours; the owner may name another in its answer
    std::optional<SelectionRead> end_;  // set where a step above ends the read
};

// Calls ready() until it holds, with poll() on the connection's socket
// between calls, up to deadline. ready() takes what libxcb has read and
// reads what the socket holds without blocking, so the only sleep is in
// poll(), and it is bounded. The requests made so far are sent first.
Waited SelectionReader::wait_until(XselClock::time_point deadline, const std::function<bool()>& ready) {
    if (xcb_flush(c()) <= 0) return Waited::Broken;
    for (;;) {
        if (ready()) return Waited::Ready;
        if (xcb_connection_has_error(c()) != 0) return Waited::Broken;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - XselClock::now());
        if (left.count() <= 0) return Waited::Late;
        pollfd fd{xcb_get_file_descriptor(c()), POLLIN, 0};
        const int ms = static_cast<int>(std::min<long long>(left.count(), 60000));
        if (poll(&fd, 1, ms) < 0 && errno != EINTR) return Waited::Broken;
    }
}

// The reply of a request, or null (end_ set). The server answers at once
// unless another client holds it grabbed: that wait is bounded as well.
template <class Reply>
XcbPtr<Reply> SelectionReader::reply(unsigned int sequence) {
    void* got = nullptr;
    xcb_generic_error_t* error = nullptr;
    const Waited w =
        wait_until(XselClock::now() + wait_, [&] { return xcb_poll_for_reply(c(), sequence, &got, &error) != 0; });
    XcbPtr<Reply> r(static_cast<Reply*>(got));
    const XcbPtr<xcb_generic_error_t> e(error);
    if (w == Waited::Late)
        end_ = failed("the X server did not answer within " + spell_wait(wait_));
    else if (e != nullptr)
        end_ = failed("the X server refused a request (error " + std::to_string(e->error_code) + ")");
    else if (w == Waited::Broken || r == nullptr)
        end_ = broken();
    return r;
}

// The first event that wanted() takes, within the wait; others are dropped.
// Null: none came (end_ not set), or the connection broke or the server
// refused a request of ours (end_ set).
XcbPtr<xcb_generic_event_t> SelectionReader::event(const std::function<bool(const xcb_generic_event_t&)>& wanted) {
    XcbPtr<xcb_generic_event_t> found;
    const Waited w = wait_until(XselClock::now() + wait_, [&] {
        while (XcbPtr<xcb_generic_event_t> e{xcb_poll_for_event(c())}) {
            if (e->response_type == 0 || wanted(*e)) {
                found = std::move(e);
                return true;
            }
        }
        return false;
    });
    if (w == Waited::Broken) end_ = broken();
    if (found != nullptr && found->response_type == 0) {
        const auto* error = reinterpret_cast<const xcb_generic_error_t*>(found.get());
        end_ = failed("the X server refused a request (error " + std::to_string(error->error_code) + ")");
        found.reset();
    }
    return found;
}

// length bytes of our property from offset (both multiples of 4: the
// request counts in 32-bit units). It stays in place; the reply's
// bytes_after tells how much lies beyond.
XcbPtr<xcb_get_property_reply_t> SelectionReader::property(std::uint32_t offset, std::uint32_t length) {
    const auto cookie = xcb_get_property(c(), 0, window_, property_, XCB_GET_PROPERTY_TYPE_ANY, offset / 4, length / 4);
    return reply<xcb_get_property_reply_t>(cookie.sequence);
}

// Asks the owner for the text as target. True: it put the text in a
// property of our window (property_ names it). False: it refused (end_ not
// set), or did not answer in time, or the connection broke (end_ set).
bool SelectionReader::convert(xcb_atom_t target) {
    xcb_convert_selection(c(), window_, selection_, target, property_, time_);
    const auto notify = event([this](const xcb_generic_event_t& e) {
        // The owner sends it with SendEvent, which sets the top bit.
        if ((e.response_type & 0x7f) != XCB_SELECTION_NOTIFY) return false;
        const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(e);
        return n.requestor == window_ && n.selection == selection_;
    });
    if (notify == nullptr) {
        if (!end_)
            end_ = end(SelectionOutcome::NoAnswer,
                       "no answer from the owner of " + name_ + " within " + spell_wait(wait_));
        return false;
    }
    const auto& n = reinterpret_cast<const xcb_selection_notify_event_t&>(*notify);
    if (n.property == XCB_NONE) return false;
    property_ = n.property;
    return true;
}

// Hands the property to the sink a chunk at a time, first being the first
// chunk already read, and deletes it. The property must hold 8-bit data
// throughout and keep its size: an owner that rewrites it while it is read
// would have the sink told a size that does not hold.
bool SelectionReader::hand_over(const xcb_get_property_reply_t& first) {
    const std::uint64_t total = std::uint64_t{first.value_len} + first.bytes_after;
    const xcb_atom_t type = first.type;
    std::uint64_t offset = 0;
    const xcb_get_property_reply_t* chunk = &first;
    XcbPtr<xcb_get_property_reply_t> next;
    for (;;) {
        const auto bytes = static_cast<std::uint64_t>(xcb_get_property_value_length(chunk));
        if (chunk->type != type || (bytes > 0 && chunk->format != 8) || offset + bytes + chunk->bytes_after != total ||
            (bytes == 0 && chunk->bytes_after > 0)) {
            end_ = changed();
            return false;
        }
        if (bytes > 0 && sink_.piece &&
            !sink_.piece(std::string_view(static_cast<const char*>(xcb_get_property_value(chunk)), bytes))) {
            end_ = end(SelectionOutcome::GivenUp);
            return false;
        }
        offset += bytes;
        if (chunk->bytes_after == 0) break;
        next = property(static_cast<std::uint32_t>(offset), static_cast<std::uint32_t>(kSelectionChunk));
        if (next == nullptr) return false;
        chunk = next.get();
    }
    // The owner of an incremental transfer takes the deletion as the request
    // for the next piece.
    xcb_delete_property(c(), window_, property_);
    return true;
}

// The incremental transfer: the property holds a lower bound of the size;
// deleting it starts the transfer, the owner writes each piece in it and
// waits for its deletion, and an empty piece ends the text.
bool SelectionReader::incremental(SelectionEncoding encoding) {
    const auto bound = property(0, 4);
    if (bound == nullptr) return false;
    std::uint64_t lower = 0;
    if (bound->format == 32 && xcb_get_property_value_length(bound.get()) >= 4) {
        std::uint32_t v = 0;
        std::memcpy(&v, xcb_get_property_value(bound.get()), 4);
        lower = v;
    }
    if (sink_.size && !sink_.size(lower, true, encoding)) {
        end_ = end(SelectionOutcome::GivenUp);
        return false;
    }
    xcb_delete_property(c(), window_, property_);
    for (;;) {
        const auto notify = event([this](const xcb_generic_event_t& e) {
            if ((e.response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
            const auto& n = reinterpret_cast<const xcb_property_notify_event_t&>(e);
            return n.window == window_ && n.atom == property_ && n.state == XCB_PROPERTY_NEW_VALUE;
        });
        if (notify == nullptr) {
            if (!end_)
                end_ = end(SelectionOutcome::NoAnswer, "the owner of " + name_ +
                                                           " stopped in the middle of the text: no piece within " +
                                                           spell_wait(wait_));
            return false;
        }
        const auto piece = property(0, static_cast<std::uint32_t>(kSelectionChunk));
        if (piece == nullptr) return false;
        const bool last = piece->value_len == 0 && piece->bytes_after == 0;
        if (!last && piece->format != 8) {
            end_ = end(SelectionOutcome::NoText, "the owner of " + name_ + " sent a piece that is not text");
            return false;
        }
        if (!hand_over(*piece)) return false;
        if (last) {
            xcb_flush(c());  // the deletion of the empty piece, which the owner may wait for
            return true;
        }
    }
}

SelectionRead SelectionReader::run() {
    if (const int error = xcb_connection_has_error(c()); error != 0) {
        const char* env = display_.empty() ? std::getenv("DISPLAY") : nullptr;
        const std::string shown = !display_.empty() ? display_ : env != nullptr ? env : "";
        if (shown.empty()) return failed("no X display is set (DISPLAY)");
        if (error == XCB_CONN_CLOSED_PARSE_ERR) return failed("the X display name " + shown + " cannot be read");
        return failed("no connection to the X server of display " + shown);
    }

    // A window that is never shown, to hold the property the owner writes
    // to and to hear of its changes (PropertyNotify), which the incremental
    // transfer goes by.
    const xcb_setup_t* setup = xcb_get_setup(c());
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < x_.screen() && screens.rem > 0; ++i) xcb_screen_next(&screens);
    if (screens.rem == 0) return failed("the X server has no screen " + std::to_string(x_.screen()));
    window_ = xcb_generate_id(c());
    const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_create_window(c(), XCB_COPY_FROM_PARENT, window_, screens.data->root, 0, 0, 1, 1, 0,
                      XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);

    // The atoms, asked for together and then answered in turn.
    const std::string names[] = {name_, "UTF8_STRING", "INCR", "ZELVOPAD_SELECTION"};
    xcb_intern_atom_cookie_t cookies[4];
    for (int i = 0; i < 4; ++i)
        cookies[i] = xcb_intern_atom(c(), 0, static_cast<std::uint16_t>(names[i].size()), names[i].data());
    xcb_atom_t* atoms[] = {&selection_, &utf8_, &incr_, &property_};
    for (int i = 0; i < 4; ++i) {
        const auto atom = reply<xcb_intern_atom_reply_t>(cookies[i].sequence);
        if (atom == nullptr) return *end_;
        *atoms[i] = atom->atom;
    }

    // No owner, no text; this also spares the wait for an answer that
    // cannot come.
    const auto owner = reply<xcb_get_selection_owner_reply_t>(xcb_get_selection_owner(c(), selection_).sequence);
    if (owner == nullptr) return *end_;
    if (owner->owner == XCB_NONE) return end(SelectionOutcome::NoText);

    // UTF-8 first; an owner that has only Latin-1 refuses it and gives STRING.
    xcb_atom_t target = utf8_;
    if (!convert(target)) {
        if (end_) return *end_;
        target = XCB_ATOM_STRING;
        if (!convert(target)) return end_ ? *end_ : end(SelectionOutcome::NoText);
    }

    // Type, format and size of the answer, without any of the text.
    const auto probe = property(0, 0);
    if (probe == nullptr) return *end_;
    if (probe->type == incr_) {
        // The pieces come as the target asked for.
        const auto encoding = target == XCB_ATOM_STRING ? SelectionEncoding::Latin1 : SelectionEncoding::Utf8;
        return incremental(encoding) ? end(SelectionOutcome::Text) : *end_;
    }
    // Text is 8-bit data; an owner that answers with another type than the
    // one asked for is taken at its word that it is text (UTF-8 unless it
    // says STRING). No property, or data of 16 or 32 bits: not text.
    if (probe->type == XCB_NONE || probe->format != 8) return end(SelectionOutcome::NoText);
    const auto encoding = probe->type == XCB_ATOM_STRING ? SelectionEncoding::Latin1 : SelectionEncoding::Utf8;
    if (sink_.size && !sink_.size(probe->bytes_after, false, encoding)) return end(SelectionOutcome::GivenUp);
    const auto first = property(0, static_cast<std::uint32_t>(kSelectionChunk));
    if (first == nullptr) return *end_;
    if (first->value_len + std::uint64_t{first->bytes_after} != probe->bytes_after || first->type != probe->type)
        return changed();
    if (!hand_over(*first)) return *end_;
    xcb_flush(c());  // the deletion, a courtesy to the owner
    return end(SelectionOutcome::Text);
}

}  // namespace
#endif

SelectionRead read_selection(const std::string& display, const std::string& selection, std::uint32_t time,
                             const SelectionSink& sink, std::chrono::milliseconds wait) {
#ifdef ZELVOPAD_XCB
    return SelectionReader(display, selection, time, sink, wait).run();
#else
    (void)display, (void)selection, (void)time, (void)sink, (void)wait;
    return SelectionRead{SelectionOutcome::Failed, "this build of the editor reads no X selection"};
#endif
}

}  // namespace zpad
