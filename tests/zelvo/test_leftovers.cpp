// What a save that did not end left beside a file, and what the program's
// windows make of it when they open the file and after they save it
// (framework/leftovers.h): a save stopped after each of its steps, beside
// and in place, then the file opened and each question answered Yes and
// No; a text put in place stopped after each of its steps; the list
// windows of the main program opened beside what a save left. No whole
// text that lay on the disk is ever lost, and what holds nothing that is
// not elsewhere goes without a word.
#include <gtest/gtest.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "framework/binfile.h"
#include "framework/leftovers.h"
#include "framework/messages.h"
#include "task_support.h"
#include "write_support.h"
#include "zelvo/observations/linedoc.h"

namespace {

namespace fs = std::filesystem;
using writetest::names_in;
using writetest::read_text;
using zeltest::ScopedWorkDir;
using S = fw::WriteStep;
using writetest::Asked;

// The check sum against the published values of 64-bit FNV-1a (the test
// suite of the hash's authors), whole and in two pieces at every split.
TEST(TextSum, IsTheFnv1a64OfTheBytes) {
    struct Case {
        std::string bytes;
        std::uint64_t sum;
    };
    for (const Case& c :
         {Case{"", 0xcbf29ce484222325u}, Case{"a", 0xaf63dc4c8601ec8cu}, Case{"foobar", 0x85944171f73967e8u}}) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(fw::text_sum(c.bytes), c.sum);
        for (std::size_t k = 0; k <= c.bytes.size(); ++k) {
            fw::TextSum s;
            s.add(std::string_view(c.bytes).substr(0, k));
            s.add(std::string_view(c.bytes).substr(k));
            EXPECT_EQ(s.value(), c.sum) << k;
        }
    }
}

std::string mark_of(const fs::path& p) {
    char buf[128];
    const ssize_t n = ::getxattr(p.c_str(), "user.zelvo.save", buf, sizeof buf);
    return n < 0 ? std::string("(none)") : std::string(buf, static_cast<std::size_t>(n));
}

std::string hex16(std::uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016" PRIx64, v);
    return buf;
}

// Runs a save of now into file stopped after step.
void save_stopped_at(S step, const fs::path& file, const std::string& now) {
    ASSERT_TRUE(writetest::stopped_after(step, [&] { (void)fw::write_file(file.string(), now); }));
}

// What the marks of a stopped save say on the disk: the new file whole with
// its length and sum, the copy of a save that wrote the file whole with the
// length and sum of what the file then holds.
TEST(LeftoverMarks, SayWhenATextIsWhole) {
    const std::string old = "the old text\r\n";
    const std::string now = "foobar";
    struct Case {
        S step;
        bool inPlace;
        const char* name;
        std::string mark;
    };
    const std::string whole = "new 6 " + hex16(0x85944171f73967e8u);
    const Case cases[] = {
        {S::NewFileMade, false, "obs.txt.new", "new"},         {S::NewFileWritten, false, "obs.txt.new", whole},
        {S::NewFileSynced, false, "obs.txt.new", whole},       {S::CopySynced, true, "obs.txt.old", "copy"},
        {S::CopyWhole, true, "obs.txt.old", "copy 14"},        {S::FileWritten, true, "obs.txt.old", "copy 14"},
        {S::FileCut, true, "obs.txt.old", "copy 14 " + whole}, {S::FileSynced, true, "obs.txt.old", "copy 14 " + whole},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.step));
        ScopedWorkDir dir;
        const fs::path file = dir.path() / "obs.txt";
        zeltest::write_text(file, old);
        if (c.inPlace) fs::create_hard_link(file, dir.path() / "second.txt");
        save_stopped_at(c.step, file, now);
        EXPECT_EQ(mark_of(dir.path() / c.name), c.mark);
    }
}

// Every text that a file of dir holds, whole (the file's second name aside).
std::multiset<std::string> texts_in(const fs::path& dir) {
    std::multiset<std::string> out;
    for (const std::string& n : names_in(dir))
        if (n != "second.txt") out.insert(read_text(dir / n));
    return out;
}

// The lines of an observation list: n lines of 80 characters.
std::string observations(const char* what, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += zeltest::obs_line(what + std::to_string(i)) + "\r\n";
    return s;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string s;
    for (const std::string& l : lines) s += l;
    return s;
}

// A list window's document (the observation list) opened on a file whose
// save stopped after each step: the question that comes, each answer, and
// what the disk holds then; the next save and the next open say nothing
// and keep what the answer kept.
TEST(Leftovers, AListOpenedAfterASaveStoppedAtEveryStepLosesNoText) {
    const std::string old = observations("old", 200);
    const std::string now = observations("new", 20);  // shorter: in place, the new text's start and the old one's end
    zelvo::AppContext ctx;
    for (const writetest::StopCase& c : writetest::kStops) {
        for (const fw::Answer answer : {fw::Answer::Yes, fw::Answer::No}) {
            const bool asked = c.asked != Asked::Nothing;
            if (!asked && answer == fw::Answer::No) continue;
            SCOPED_TRACE(testing::Message()
                         << (c.inPlace ? "in place" : "beside") << ", step " << static_cast<int>(c.step) << ", answer "
                         << (answer == fw::Answer::Yes ? "Yes" : "No"));
            ScopedWorkDir dir;
            const fs::path file = dir.path() / "obs.oc";
            zeltest::write_text(file, old);
            if (c.inPlace) fs::create_hard_link(file, dir.path() / "second.txt");
            save_stopped_at(c.step, file, now);
            const std::string onDisk = read_text(file);
            const std::multiset<std::string> before = texts_in(dir.path());

            fw::ScriptedMessageService boxes;
            fw::ScopedMessageService use(boxes);
            boxes.answers = {answer};
            zelvo::LineListDocument doc(zelvo::LineDocKind::Observations, 1, ctx);
            ASSERT_TRUE(doc.onOpenDocument(file.string()));
            ASSERT_EQ(boxes.shown.size(), asked ? 1u : 0u);
            if (asked) {
                EXPECT_EQ(boxes.shown[0].buttons, fw::Buttons::YesNo);
                const char* opening =
                    c.asked == Asked::Finished ? " stopped after it had written the file whole.\n" : " did not end.\n";
                EXPECT_EQ(boxes.shown[0].text.rfind("A save of " + file.string() + opening, 0), 0u)
                    << boxes.shown[0].text;
            }
            const bool yes = asked && answer == fw::Answer::Yes;
            const std::string shown = !yes ? onDisk : c.asked == Asked::Saved ? now : old;
            EXPECT_EQ(read_text(file), shown);
            EXPECT_EQ(joined(doc.lines), shown);
            EXPECT_FALSE(doc.isModified());
            // Every whole text that lay on the disk is there still.
            const std::multiset<std::string> after = texts_in(dir.path());
            for (const std::string* whole : {&old, &now}) {
                if (before.count(*whole) != 0) {
                    EXPECT_GE(after.count(*whole), 1u) << (whole == &old ? "the old text" : "the new text");
                }
            }
            std::vector<std::string> names = {"obs.oc"};
            if (yes) names.push_back("obs.oc.replaced");
            if (asked && !yes) names.push_back(c.inPlace ? "obs.oc.old" : "obs.oc.new");
            if (c.inPlace) names.push_back("second.txt");
            EXPECT_EQ(names_in(dir.path()), names);
            if (yes) {
                EXPECT_EQ(read_text(dir.path() / "obs.oc.replaced"), onDisk);
            }

            // The next save and the next open say nothing and keep it all.
            doc.lines.erase(doc.lines.begin());
            doc.setModified();
            ASSERT_TRUE(doc.doFileSave());
            EXPECT_EQ(read_text(file), shown.substr(82));
            zelvo::LineListDocument again(zelvo::LineDocKind::Observations, 1, ctx);
            ASSERT_TRUE(again.onOpenDocument(file.string()));
            EXPECT_EQ(boxes.shown.size(), asked ? 1u : 0u);
            EXPECT_EQ(names_in(dir.path()), names);
        }
    }
}

// Where the file system keeps no marks, NAME.old may be a copy of a save's
// or a file of the user's: it is offered when it holds another text, left
// alone without a word otherwise, never removed, and after a save it is
// not named (it was asked about when the file was opened). The disk here
// keeps marks, so the rule is given what such a disk shows.
TEST(Leftovers, AnUnmarkedOldFileIsOfferedNeverRemoved) {
    struct Case {
        const char* what;
        std::uint64_t size;
        bool heldElsewhere;
        fw::LeftAction opened;
    };
    for (const Case& c : {Case{"another text", 300, false, fw::LeftAction::OfferUnmarked},
                          Case{"the file's own text", 300, true, fw::LeftAction::Leave},
                          Case{"an empty file", 0, false, fw::LeftAction::Leave}}) {
        SCOPED_TRACE(c.what);
        fw::LeftFile left;
        left.kind = fw::LeftFile::Kind::Unmarked;
        left.size = c.size;
        fw::LeftFacts facts;
        facts.heldElsewhere = c.heldElsewhere;
        EXPECT_EQ(fw::on_open(left, facts), c.opened);
        EXPECT_EQ(fw::after_save(left, facts), fw::LeftAction::Leave);
    }
}

// Putting a leftover's text in place, stopped after each of its steps,
// for each whole text a stopped save leaves: the text the file held is
// kept whole beside it before the file is written, the leftover stays
// until the file holds its text, and the next open, answered Yes or No,
// ends with every whole text on the disk.
TEST(Leftovers, PuttingATextInPlaceIsSafeAtEveryStep) {
    const std::string old(300000, 'o');  // more than one piece of a copy
    const std::string now(1000, 'n');
    struct Origin {
        const char* what;
        S stop;
        bool inPlace;
        const char* left;
    };
    const Origin origins[] = {
        {"the saved text beside", S::NewFileWritten, false, "obs.txt.new"},
        {"the old text beside a finished file", S::FileCut, true, "obs.txt.old"},
        {"the old text beside a mixed file", S::FileWritten, true, "obs.txt.old"},
    };
    for (const Origin& o : origins) {
        for (const S step : {S::KeptWritten, S::KeptSynced, S::FileWritten, S::FileSynced, S::CopyRemoved}) {
            for (const fw::Answer next : {fw::Answer::Yes, fw::Answer::No}) {
                SCOPED_TRACE(testing::Message() << o.what << ", stopped after step " << static_cast<int>(step)
                                                << ", then " << (next == fw::Answer::Yes ? "Yes" : "No"));
                ScopedWorkDir dir;
                const fs::path file = dir.path() / "obs.txt";
                zeltest::write_text(file, old);
                if (o.inPlace) fs::create_hard_link(file, dir.path() / "second.txt");
                save_stopped_at(o.stop, file, now);
                const std::string held = read_text(file);
                const std::string wanted = read_text(dir.path() / o.left);
                const std::multiset<std::string> before = texts_in(dir.path());
                const auto kept_whole = [&] {
                    const std::multiset<std::string> now_there = texts_in(dir.path());
                    for (const std::string* whole : {&old, &now, &held})
                        if (before.count(*whole) != 0 && now_there.count(*whole) == 0) return false;
                    return true;
                };

                ASSERT_TRUE(writetest::stopped_after(step, [&] {
                    fw::ScriptedMessageService boxes;
                    fw::ScopedMessageService use(boxes);
                    boxes.answers = {fw::Answer::Yes};
                    (void)fw::settle_leftovers_on_open(file.string());
                }));
                EXPECT_TRUE(kept_whole());
                // No part of a text lies under a name: whatever is named is whole.
                for (const std::string& n : names_in(dir.path())) {
                    const std::string t = read_text(dir.path() / n);
                    EXPECT_TRUE(t == old || t == now || t == held) << n;
                }

                fw::ScriptedMessageService boxes;
                fw::ScopedMessageService use(boxes);
                boxes.answers = {next};
                (void)fw::settle_leftovers_on_open(file.string());
                EXPECT_TRUE(kept_whole());
                EXPECT_TRUE(fw::files_left_beside(file.string()).empty());
                // Once the file was written, the leftover holds its text and
                // goes without a question.
                const bool written = step == S::FileWritten || step == S::FileSynced || step == S::CopyRemoved;
                EXPECT_EQ(boxes.shown.size(), written ? 0u : 1u);
                if (written || next == fw::Answer::Yes) {
                    EXPECT_EQ(read_text(file), wanted);
                    EXPECT_EQ(read_text(dir.path() / "obs.txt.replaced"), held);
                    EXPECT_FALSE(fs::exists(dir.path() / o.left));
                } else {
                    EXPECT_EQ(read_text(file), held);
                    EXPECT_EQ(read_text(dir.path() / o.left), wanted);
                }
                if (o.inPlace) {
                    EXPECT_EQ(read_text(dir.path() / "second.txt"), read_text(file));
                }
            }
        }
    }
}

// After a save, what another program's stopped save left beside the file
// is named once and kept when it holds a whole text of its own, and goes
// without a word when it holds nothing that is not elsewhere; a program's
// own copies of one text count as elsewhere.
TEST(Leftovers, AfterASaveOnlyWhatHoldsNothingOfItsOwnGoes) {
    const std::string saved = "the text just saved\r\n";
    const std::string other = "another text, whole\r\n";
    struct Case {
        const char* what;
        const char* name;
        std::string bytes;
        std::string mark;
        bool alsoKept;  // other is kept in a file the caller names
        bool named;
        bool stays;
    };
    const auto whole = [](const std::string& t) {
        return "new " + std::to_string(t.size()) + " " + hex16(fw::text_sum(t));
    };
    const Case cases[] = {
        {"a whole new file of another text", "f.new", other, whole(other), false, true, true},
        {"a whole new file of the text saved", "f.new", saved, whole(saved), false, false, false},
        {"a whole new file of a text kept elsewhere", "f.new", other, whole(other), true, false, false},
        {"a new file cut short at the start of the text saved", "f.new", saved.substr(0, 5), "new", false, false,
         false},
        {"a new file cut short of another text", "f.new", other.substr(0, 5), "new", false, true, true},
        {"a new file cut short of a text kept elsewhere", "f.new", other.substr(0, 5), "new", true, false, false},
        {"an empty new file", "f.new2", "", "new", false, false, false},
        {"a whole copy of another text", "f.old", other, "copy " + std::to_string(other.size()), false, true, true},
        {"a whole copy of a text kept elsewhere", "f.old", other, "copy " + std::to_string(other.size()), true, false,
         false},
        // Of a save stopped before it wrote the file, then saved anew: the
        // start of a text no longer anywhere, or a file of the user's that
        // bears the mark.
        {"a copy cut short of another text", "f.old", other.substr(0, 5), "copy", false, true, true},
        {"a copy cut short at the start of the text saved", "f.old", saved.substr(0, 5), "copy", false, false, false},
        {"a copy cut short of a text kept elsewhere", "f.old", other.substr(0, 5), "copy", true, false, false},
        {"an empty copy cut short", "f.old1", "", "copy", false, false, false},
        {"a damaged copy", "f.old", other.substr(0, 5), "copy 99", true, true, true},
        {"a file of the user's", "f.old", other, "", false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWorkDir dir;
        const fs::path file = dir.path() / "f";
        const fs::path left = dir.path() / c.name;
        const fs::path elsewhere = dir.path() / "elsewhere";
        zeltest::write_text(left, c.bytes);
        if (!c.mark.empty()) {
            ASSERT_EQ(::setxattr(left.c_str(), "user.zelvo.save", c.mark.data(), c.mark.size(), 0), 0);
        }
        zeltest::write_text(elsewhere, other);
        ASSERT_TRUE(fw::write_file(file.string(), saved));
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService use(boxes);
        const std::vector<std::string> also =
            c.alsoKept ? std::vector<std::string>{elsewhere.string()} : std::vector<std::string>{};
        fw::settle_leftovers_after_save(file.string(), also);
        ASSERT_EQ(boxes.shown.size(), c.named ? 1u : 0u);
        if (c.named) {
            EXPECT_EQ(boxes.shown[0].text, file.string() + " was saved. Beside it lies " + left.string() +
                                               ", kept by a save of the file that did not end; it is left as it is.");
        }
        EXPECT_EQ(fs::exists(left), c.stays);
        if (c.stays) {
            EXPECT_EQ(read_text(left), c.bytes);
        }
        // Named once: the next save says nothing.
        ASSERT_TRUE(fw::write_file(file.string(), saved));
        fw::settle_leftovers_after_save(file.string(), also);
        EXPECT_EQ(boxes.shown.size(), c.named ? 1u : 0u);
        EXPECT_EQ(fs::exists(left), c.stays);
    }
}

// A copy marked as cut short is removed when the file opens only when it is
// the start of the file's text, as a save that stopped before it wrote the
// file leaves it; another (a file of the user's copied with its marks, the
// old text's start of a file changed since) is named once, keeps its bytes
// and its name, and is a file like any other from then on: the next open
// and the next save say nothing of it and leave it.
TEST(Leftovers, ACopyCutShortGoesOnOpenOnlyWhenItIsTheFilesStart) {
    const std::string text = observations("the file's", 5);
    const std::string other = observations("yours", 3);
    struct Case {
        const char* what;
        std::string bytes;
        bool named;
    };
    const Case cases[] = {
        {"the start of the file's text", text.substr(0, 100), false},
        {"the file's whole text", text, false},
        {"empty", "", false},
        {"a file of the user's", other, true},
        {"the file's text and more", text + other, true},
        {"the start of the file's text with one byte changed", "X" + text.substr(1, 99), true},
    };
    zelvo::AppContext ctx;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScopedWorkDir dir;
        const fs::path file = dir.path() / "obs.oc";
        const fs::path left = dir.path() / "obs.oc.old";
        zeltest::write_text(file, text);
        zeltest::write_text(left, c.bytes);
        ASSERT_EQ(::setxattr(left.c_str(), "user.zelvo.save", "copy", 4, 0), 0);
        fw::ScriptedMessageService boxes;
        fw::ScopedMessageService use(boxes);
        zelvo::LineListDocument doc(zelvo::LineDocKind::Observations, 1, ctx);
        ASSERT_TRUE(doc.onOpenDocument(file.string()));
        EXPECT_EQ(joined(doc.lines), text);
        ASSERT_EQ(boxes.shown.size(), c.named ? 1u : 0u);
        EXPECT_EQ(fs::exists(left), c.named);
        if (!c.named) continue;
        const std::string& said = boxes.shown[0].text;
        EXPECT_EQ(boxes.shown[0].buttons, fw::Buttons::Ok);
        EXPECT_EQ(said.rfind(left.string() + " lies beside " + file.string() +
                                 ": it bears the mark of a copy that a save of the file was making when it stopped, "
                                 "but it (" +
                                 std::to_string(c.bytes.size()) + " bytes, written ",
                             0),
                  0u)
            << said;
        EXPECT_NE(said.find(") is not the start of the text " + file.string() + " (" + std::to_string(text.size()) +
                            " bytes, changed "),
                  std::string::npos)
            << said;
        EXPECT_NE(said.find(" holds, so it may be a file of your own.\nThe file is opened as it is, and " +
                            left.string() + " is left as it is."),
                  std::string::npos)
            << said;
        EXPECT_EQ(read_text(left), c.bytes);
        EXPECT_EQ(mark_of(left), "(none)");
        // A file like any other: neither the next save nor the next open
        // names or removes it.
        doc.lines.erase(doc.lines.begin());
        doc.setModified();
        ASSERT_TRUE(doc.doFileSave());
        zelvo::LineListDocument again(zelvo::LineDocKind::Observations, 1, ctx);
        ASSERT_TRUE(again.onOpenDocument(file.string()));
        EXPECT_EQ(boxes.shown.size(), 1u);
        EXPECT_EQ(read_text(left), c.bytes);
    }
}

// The list windows of the main program, opened from the disk beside what a
// save that did not end left: each asks, Yes shows the saved text and keeps
// the text the file held beside it.
TEST(Leftovers, TheListWindowsAskWhenTheyOpenAFile) {
    struct Window {
        const char* templ;
        const char* file;
        std::string old, now;
    };
    const std::string stations = zeltest::obs_records(5);
    const Window windows[] = {
        {"OC", "list.oc", observations("old", 5), observations("new", 3)},
        {"Indent", "list.idn", observations("old", 5), observations("new", 3)},
        {"Observ1", "own.obs", stations, stations.substr(0, 3 * 79)},
        {"UltPla", "list.plt", observations("old", 5), observations("new", 3)},
    };
    for (const Window& w : windows) {
        SCOPED_TRACE(w.templ);
        zeltest::Started s;
        fw::DocTemplate* t = s.app.findTemplate(w.templ);
        ASSERT_NE(t, nullptr);
        const fs::path file = s.path(w.file);
        zeltest::write_text(file, w.old);
        save_stopped_at(S::NewFileSynced, file, w.now);
        s.boxes.answers = {fw::Answer::Yes};
        ASSERT_NE(s.app.openDocumentFile(*t, file.string()), nullptr);
        ASSERT_EQ(s.boxes.shown.size(), 1u);
        EXPECT_EQ(s.boxes.shown[0].text.rfind("A save of " + file.string() +
                                                  " did not end.\nThe text it was saving "
                                                  "is whole in " +
                                                  file.string() + ".new (",
                                              0),
                  0u)
            << s.boxes.shown[0].text;
        EXPECT_EQ(read_text(file), w.now);
        EXPECT_EQ(read_text(file.string() + ".replaced"), w.old);
        EXPECT_FALSE(fs::exists(file.string() + ".new"));
        ASSERT_NE(s.activeDoc(), nullptr);
        EXPECT_EQ(joined(s.activeDoc()->lines).substr(0, 20), w.now.substr(0, 20));
    }
}

}  // namespace
