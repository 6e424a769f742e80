/*
 * Decides what becomes of files a save left beside a document, and carries it out. facts_of
 * measures a leftover, on_open and after_save map its kind and facts to a LeftAction, and the
 * settle functions act on it: removing it, leaving it, naming it in a message, or asking whether
 * to put its text in place through put_back. The texts shown use the placeholders %F, %L, %f, %l
 * and %K, which filled replaces with the paths, their sizes and times, and the name the current
 * text is kept under.
 */
#include "leftovers.h"

#include <sys/stat.h>

#include <ctime>

#include "messages.h"

namespace fw {

namespace {

using Kind = LeftFile::Kind;

// "300000 bytes, written 2024-05-01 10:00:03", in local time.
std::string size_and_time(std::uint64_t size, std::int64_t seconds, const char* when) {
    const auto t = static_cast<std::time_t>(seconds);
    std::tm local{};
    // The stamp stays "?" when localtime_r fails; 32 bytes hold the 19 characters of the format.
    char stamp[32] = "?";
    if (::localtime_r(&t, &local) != nullptr) std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);
    return std::to_string(size) + " bytes, " + when + " " + stamp;
}

// The file's size and time, as the questions give them.
std::string file_size_and_time(const std::string& path) {
    struct stat st {};
    // A file that cannot be stat'ed is described as "not found" instead of a size and time.
    if (::stat(path.c_str(), &st) != 0) return "not found";
    return size_and_time(static_cast<std::uint64_t>(st.st_size), static_cast<std::int64_t>(st.st_mtim.tv_sec),
                         "changed");
}

// Replaces each "%F", "%L", "%f", "%l" and "%K" of text.
std::string filled(std::string text, const std::string& file, const std::string& left, const std::string& fileAbout,
                   const std::string& leftAbout, const std::string& kept) {
    std::string out;
    for (std::size_t at = 0; at < text.size(); ++at) {
        // A '%' as the last character is copied as it is, so "50%" stays "50%".
        if (text[at] != '%' || at + 1 == text.size()) {
            out += text[at];
            continue;
        }
        // The increment consumes the letter; an unknown letter is copied with its '%', so "%x"
        // stays "%x" and "%%" stays "%%".
        switch (text[++at]) {
            case 'F':
                out += file;
                break;
            case 'L':
                out += left;
                break;
            case 'f':
                out += fileAbout;
                break;
            case 'l':
                out += leftAbout;
                break;
            case 'K':
                out += kept;
                break;
            default:
                out += '%';
                out += text[at];
        }
    }
    return out;
}

// The question about a whole text beside the file.
std::string question(LeftAction action, const std::string& path, const LeftFile& left, const std::string& kept) {
    // These two answers are shared by the three offers of a marked leftover; the unmarked case
    // writes its own No.
    const char* yes = "Yes: the text of %L is written into %F, and %L is removed; the text %F holds now is kept in %K.";
    const char* no = "No: %F opens as it is; %L is kept as it is.";
    std::string text;
    switch (action) {
        case LeftAction::OfferSaved:
            text = std::string(
                       "A save of %F did not end.\nThe text it was saving is whole in %L (%l); %F (%f) holds "
                       "the text it had before.\n\nPut the saved text in place?\n") +
                   yes + "\n" + no;
            break;
        case LeftAction::OfferFinished:
            text = std::string(
                       "A save of %F stopped after it had written the file whole.\n%F (%f) holds the whole "
                       "text that was saved; %L (%l) holds the whole text it had before.\n\nPut the text it "
                       "had before back?\n") +
                   yes + "\n" + no;
            break;
        case LeftAction::OfferMixed:
            text = std::string(
                       "A save of %F did not end.\nThe text the file had before it is kept in %L (%l); %F "
                       "(%f) may hold part of the new text and part of the old.\n\nPut the copy back?\n") +
                   yes + "\n" + no;
            break;
        // Reached for OfferUnmarked, the only other action passed here by
        // settle_leftovers_on_open.
        default:
            text = std::string(
                       "%L lies beside %F (%l; %F: %f).\nIt may be the text the file had before a save that "
                       "did not end, or a file of your own.\n\nPut it back?\n") +
                   yes +
                   "\nNo: %F opens as it is, and %L is left as it is; this file system keeps no marks of what a "
                   "save leaves, so it is asked about again when %F is next opened.";
    }
    // %f describes the file as it is now on disk, while %l uses the size and time recorded in the
    // LeftFile, labelled "written".
    return filled(text, path, left.path, file_size_and_time(path), size_and_time(left.size, left.seconds, "written"),
                  kept);
}

// What is said of a leftover that is kept as it is when the file is opened.
std::string named(const std::string& path, const LeftFile& left) {
    // A damaged copy reports how many of its expected bytes it holds, e.g. "it holds 4096 of its
    // 300000 bytes".
    if (left.kind == Kind::DamagedCopy)
        return left.path + " lies beside " + path +
               ": a copy of the file's old text that a save kept, which is no longer whole (it holds " +
               std::to_string(left.size) + " of its " + std::to_string(left.length) +
               " bytes).\nThe file is opened as it is, and the copy is left as it is.";
    if (left.kind == Kind::PartialCopy)
        return filled(
            "%L lies beside %F: it bears the mark of a copy that a save of the file was making when it stopped, "
            "but it (%l) is not the start of the text %F (%f) holds, so it may be a file of your own.\nThe file "
            "is opened as it is, and %L is left as it is.",
            path, left.path, file_size_and_time(path), size_and_time(left.size, left.seconds, "written"), {});
    return filled(
        "%L lies beside %F: a text (%l) that a save of the file was writing when it stopped, perhaps only its "
        "start; %F (%f) holds the text it had before.\nThe file is opened as it is, and %L is left as it is.",
        path, left.path, file_size_and_time(path), size_and_time(left.size, left.seconds, "written"), {});
}

}  // namespace

LeftAction on_open(const LeftFile& left, const LeftFacts& facts) {
    // "nothing" means the leftover is empty or every byte of it is held elsewhere, so removing it
    // loses no text.
    const bool nothing = left.size == 0 || facts.heldElsewhere;
    switch (left.kind) {
        case Kind::NewFile:
            // A damaged copy is always named, whatever the facts, and an unmarked file with
            // nothing of its own is left in place rather than removed.
            return nothing ? LeftAction::Remove : LeftAction::Name;
        case Kind::WholeNewFile:
            return nothing ? LeftAction::Remove : LeftAction::OfferSaved;
        case Kind::PartialCopy:
            return nothing ? LeftAction::Remove : LeftAction::Name;
        case Kind::WholeCopy:
            if (nothing) return LeftAction::Remove;
            // Only when the leftover says the save finished and the file holds that finished text
            // is the old text offered back; otherwise the file may be mixed.
            return left.saysFinished && facts.fileFinished ? LeftAction::OfferFinished : LeftAction::OfferMixed;
        case Kind::DamagedCopy:
            return LeftAction::Name;
        case Kind::Unmarked:
            return nothing ? LeftAction::Leave : LeftAction::OfferUnmarked;
    }
    // Reached only for a kind outside the enumerators.
    return LeftAction::Leave;
}

// After a save nothing is offered: marked leftovers are removed or named, and an unmarked file is
// always left.
LeftAction after_save(const LeftFile& left, const LeftFacts& facts) {
    const bool nothing = left.size == 0 || facts.heldElsewhere;
    switch (left.kind) {
        case Kind::NewFile:
        case Kind::WholeNewFile:
        case Kind::PartialCopy:
        case Kind::WholeCopy:
            return nothing ? LeftAction::Remove : LeftAction::Name;
        case Kind::DamagedCopy:
            return LeftAction::Name;
        case Kind::Unmarked:
            return LeftAction::Leave;
    }
    return LeftAction::Leave;
}

LeftFacts facts_of(const std::string& path, const LeftFile& left, const std::vector<std::string>& alsoKept) {
    LeftFacts f;
    // The facts stay as constructed, since both on_open and after_save name a damaged copy without
    // reading them.
    if (left.kind == Kind::DamagedCopy) return f;
    // A new file or a copy cut short holds nothing of its own when it is the
    // start of a text kept whole (a copy cut short, of the file's own text:
    // the file was not yet written); any other leftover, when it is such a
    // text.
    const bool start = left.kind == Kind::NewFile || left.kind == Kind::PartialCopy;
    // The file itself is compared first, then each other kept path, stopping at the first match.
    f.heldElsewhere = same_bytes(left.path, path, start);
    for (const std::string& other : alsoKept)
        if (!f.heldElsewhere && other != left.path) f.heldElsewhere = same_bytes(left.path, other, start);
    // The file's length and sum are checked only for a leftover that says its save finished.
    f.fileFinished = left.saysFinished && file_holds(path, left.finishedLength, left.finishedSum);
    return f;
}

// Returns true once any put_back was tried, so the caller reads the file again.
bool settle_leftovers_on_open(const std::string& path) {
    bool changed = false;
    for (const LeftFile& left : files_left_beside(path)) {
        const LeftAction action = on_open(left, facts_of(path, left));
        switch (action) {
            case LeftAction::Remove:
                (void)remove_left_file(left);
                break;
            case LeftAction::Leave:
                break;
            case LeftAction::Name:
                (void)keep_left_file(left);
                message(named(path, left), Buttons::Ok, Icon::Warning);
                break;
            case LeftAction::OfferSaved:
            case LeftAction::OfferFinished:
            case LeftAction::OfferMixed:
            case LeftAction::OfferUnmarked: {
                // The kept name is chosen before asking, so the question can say where the current
                // text will go (%K).
                const std::string kept = free_kept_name(path);
                if (message(question(action, path, left, kept), Buttons::YesNo, Icon::Warning) != Answer::Yes) {
                    (void)keep_left_file(left);
                    break;
                }
                std::string keptIn;
                const WriteStatus s = put_back(path, left, &keptIn);
                // Read again whatever came of it.
                changed = true;
                if (!s)
                    message(s.error, Buttons::Ok, Icon::Warning);
                else if (!keptIn.empty() && keptIn != kept)
                    message("The text " + path + " held is kept in " + keptIn + ".", Buttons::Ok, Icon::Information);
                break;
            }
        }
    }
    return changed;
}

namespace {

// After a write of path: removes what holds nothing that is not elsewhere,
// names the rest once, after opening ("X was saved. Beside it lies ").
void settle_after_write(const std::string& path, const std::vector<std::string>& alsoKept, const std::string& opening) {
    // Collects the named leftovers as one comma-separated list, e.g. "a.1, a.2", shown after the
    // opening.
    std::string names;
    for (const LeftFile& left : files_left_beside(path)) {
        switch (after_save(left, facts_of(path, left, alsoKept))) {
            case LeftAction::Remove:
                (void)remove_left_file(left);
                break;
            case LeftAction::Name:
                (void)keep_left_file(left);
                names += (names.empty() ? "" : ", ") + left.path;
                break;
            default:
                break;
        }
    }
    // One message at most per written file, and none when every leftover was removed or left.
    if (!names.empty())
        message(opening + names + ", kept by a save of the file that did not end; it is left as it is.", Buttons::Ok,
                Icon::Information);
}

}  // namespace

void settle_leftovers_after_save(const std::string& path, const std::vector<std::string>& alsoKept) {
    settle_after_write(path, alsoKept, path + " was saved. Beside it lies ");
}

void settle_leftovers_of_copies(const std::vector<std::string>& copies) {
    // Each copy is settled against the whole list, so a leftover whose text any of the copies
    // holds is removed.
    for (const std::string& c : copies) settle_after_write(c, copies, "Beside the program's own file " + c + " lies ");
}

}  // namespace fw
