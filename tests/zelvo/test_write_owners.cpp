// A save keeps who may do what with a file: its owner, group, permissions,
// access control list and other extended attributes, and its other names.
// The cases are saved by the users they name: the test runs as the
// superuser and saves as another user (nobody, 65534) in a child process.
// And a save stopped after any of its steps leaves the old text whole on
// the disk, in the file or in the copy beside it, and what it left is known
// for what it is: a copy cut short never passes for a whole one, a file of
// the user's of such a name never for a leftover.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/binfile.h"
#include "write_support.h"
#include "zelvomat/faults.h"
#include "zelvomat/support.h"

namespace {

namespace fs = std::filesystem;
using zeltest::ScopedWorkDir;

constexpr uid_t kNobody = 65534;
constexpr gid_t kNogroup = 65534;
constexpr gid_t kUsers = 100;
constexpr const char* kAcl = "system.posix_acl_access";

using writetest::names_in;
using writetest::read_text;

// An access control list as the kernel keeps it in its attribute: version
// 2, then (tag, permissions, id) entries in the order of their tags.
struct AclEntry {
    std::uint16_t tag, perm;
    std::uint32_t id;
};
constexpr std::uint16_t kUserObj = 1, kUser = 2, kGroupObj = 4, kMask = 0x10, kOther = 0x20;
constexpr std::uint32_t kNoId = 0xFFFFFFFF;
std::string acl_bytes(std::initializer_list<AclEntry> entries) {
    std::string out;
    const auto put = [&out](std::uint64_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    put(2, 4);
    for (const AclEntry& e : entries) {
        put(e.tag, 2);
        put(e.perm, 2);
        put(e.id, 4);
    }
    return out;
}

std::optional<std::string> attribute(const fs::path& p, const char* name) {
    char buf[512];
    const ssize_t n = ::getxattr(p.c_str(), name, buf, sizeof buf);
    if (n < 0) return std::nullopt;
    return std::string(buf, static_cast<std::size_t>(n));
}

// Saves bytes to path as the user uid (with group gid and the supplementary
// groups) in a child process: the write's message, "" when it was written.
std::string save_as(uid_t uid, gid_t gid, const std::vector<gid_t>& groups, const fs::path& path,
                    const std::string& bytes) {
    int out[2];
    if (::pipe(out) != 0) return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(out[0]);
        if (uid != 0 && (::setgroups(groups.size(), groups.data()) != 0 || ::setresgid(gid, gid, gid) != 0 ||
                         ::setresuid(uid, uid, uid) != 0))
            ::_exit(2);
        const fw::WriteStatus s = fw::write_file(path.string(), bytes);
        const std::string& text = s.error;
        if (!text.empty() && ::write(out[1], text.data(), text.size()) < 0) ::_exit(3);
        ::_exit(0);
    }
    ::close(out[1]);
    std::string text;
    char buf[256];
    for (ssize_t n; (n = ::read(out[0], buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(n));
    ::close(out[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "the child failed";
    return text;
}

struct PermissionCase {
    const char* name;
    uid_t owner;
    gid_t group;
    unsigned mode;
    std::string acl;   // the file's access control list ("" for none)
    bool secondName;   // a hard link beside it
    bool throughLink;  // saved through a symbolic link to it
    uid_t saver;       // who saves (0 the superuser, else nobody)
    std::vector<gid_t> saverGroups;
    const char* refusal;  // nullptr when the save goes through
};

class SaveKeeps : public testing::TestWithParam<PermissionCase> {};

TEST_P(SaveKeeps, OwnerGroupModeAclAndLinks) {
    const PermissionCase& c = GetParam();
    if (::geteuid() != 0) GTEST_SKIP() << "acting as another user needs the superuser";
    ScopedWorkDir dir;
    ::chmod(dir.path().c_str(), 0777);  // every saver may make files beside
    const fs::path file = dir.path() / "obs.txt";
    const std::string old = "old line\r\n";
    zeltest::write_text(file, old);
    ASSERT_EQ(::chown(file.c_str(), c.owner, c.group), 0);
    ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
    if (!c.acl.empty() && ::setxattr(file.c_str(), kAcl, c.acl.data(), c.acl.size(), 0) != 0)
        GTEST_SKIP() << "the file system of " << dir.path() << " keeps no access control lists";
    // An attribute of the owner's: it goes with the file too.
    if (c.saver == c.owner) (void)::setxattr(file.c_str(), "user.origin", "MPC", 3, 0);
    const std::optional<std::string> userAttr = attribute(file, "user.origin");
    if (c.secondName) fs::create_hard_link(file, dir.path() / "second.txt");
    if (c.throughLink) fs::create_symlink(file, dir.path() / "link.txt");
    struct stat before {};
    ASSERT_EQ(::stat(file.c_str(), &before), 0);

    const fs::path saved = c.throughLink ? dir.path() / "link.txt" : file;
    const std::string message = save_as(c.saver, kNogroup, c.saverGroups, saved, "new line\r\n");
    if (c.refusal != nullptr) {
        EXPECT_EQ(message, "Cannot write the file " + saved.string() + ".\n" + c.refusal);
    } else {
        EXPECT_EQ(message, "");
    }
    EXPECT_EQ(read_text(file), c.refusal != nullptr ? old : "new line\r\n");
    struct stat after {};
    ASSERT_EQ(::stat(file.c_str(), &after), 0);
    EXPECT_EQ(after.st_uid, c.owner);
    EXPECT_EQ(after.st_gid, c.group);
    EXPECT_EQ(after.st_mode & 07777, before.st_mode & 07777);
    EXPECT_EQ(after.st_nlink, before.st_nlink);
    EXPECT_EQ(attribute(file, kAcl), c.acl.empty() ? std::nullopt : std::optional<std::string>(c.acl));
    EXPECT_EQ(attribute(file, "user.origin"), userAttr);
    if (c.secondName) {
        EXPECT_EQ(read_text(dir.path() / "second.txt"), read_text(file));
    }
    if (c.throughLink) {
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link.txt"));
    }
    // Nothing is left beside it.
    std::vector<std::string> names{"obs.txt"};
    if (c.secondName) names.push_back("second.txt");
    if (c.throughLink) names.push_back("link.txt");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names_in(dir.path()), names);
}

const std::string kAclLetsNobodyWrite = acl_bytes(
    {{kUserObj, 6, kNoId}, {kUser, 6, kNobody}, {kGroupObj, 4, kNoId}, {kMask, 6, kNoId}, {kOther, 4, kNoId}});
const std::string kAclLetsRootWrite =
    acl_bytes({{kUserObj, 6, kNoId}, {kUser, 6, 0}, {kGroupObj, 0, kNoId}, {kMask, 6, kNoId}, {kOther, 0, kNoId}});

INSTANTIATE_TEST_SUITE_P(
    Cases, SaveKeeps,
    testing::Values(
        PermissionCase{"TheOwner", kNobody, kNogroup, 0640, "", false, false, kNobody, {kNogroup}, nullptr},
        PermissionCase{"TheOwnerOfAFileWithAnAcl",
                       kNobody,
                       kUsers,
                       0660,
                       kAclLetsRootWrite,
                       false,
                       false,
                       kNobody,
                       {kNogroup, kUsers},
                       nullptr},
        PermissionCase{"AMemberOfTheGroup", 0, kUsers, 0664, "", false, false, kNobody, {kUsers}, nullptr},
        PermissionCase{
            "AUserAnAclLetsWrite", 0, 0, 0664, kAclLetsNobodyWrite, false, false, kNobody, {kNogroup}, nullptr},
        PermissionCase{"AFileWithASecondName", kNobody, kUsers, 0644, "", true, false, 0, {}, nullptr},
        PermissionCase{"AnotherUsersFileSavedByTheSuperuser", kNobody, kUsers, 0640, "", false, false, 0, {}, nullptr},
        PermissionCase{
            "AnotherUsersFileWithTheSetGroupIdBit", kNobody, kUsers, 02750, "", false, false, 0, {}, nullptr},
        PermissionCase{"ThroughASymbolicLink", kNobody, kUsers, 0664, "", false, true, 0, {}, nullptr},
        PermissionCase{"ReadOnly", 0, 0, 0444, "", false, false, 0, {}, "It is read-only."},
        PermissionCase{
            "ReadOnlyForItsOwner", kNobody, kNogroup, 0444, "", false, false, kNobody, {kNogroup}, "It is read-only."},
        PermissionCase{
            "AUserWhoMayNotWrite", 0, kUsers, 0664, "", false, false, kNobody, {kNogroup}, "Permission denied"}),
    [](const testing::TestParamInfo<PermissionCase>& p) { return std::string(p.param.name); });

// ---- A save stopped after each of its steps ------------------------------------

// What the disk holds after a stop: the file's text and what lies beside it.
enum class Text { Old, New, Any };
using Kind = fw::LeftFile::Kind;
struct StopCase {
    fw::WriteStep step;
    Text file;
    const char* beside;  // the name of a file left beside it, or nullptr
    Text besideText;
    std::optional<Kind> found;  // what files_left_beside takes it for (nothing: not a leftover)
    bool saysFinished = false;  // a copy's mark says what the finished file holds
};

// Runs a save of now into file stopped after step.
void save_stopped_at(fw::WriteStep step, const fs::path& file, const std::string& now) {
    ASSERT_TRUE(writetest::stopped_after(step, [&] { (void)fw::write_file(file.string(), now); }));
}

TEST(WriteFileStopped, TheOldTextStaysWholeOnTheDiskAfterEveryStep) {
    using S = fw::WriteStep;
    const std::string old(300000, 'o');  // more than one piece of a copy
    const std::string now = "new text\r\n";
    struct Way {
        const char* name;
        bool secondName;  // written in place
        std::vector<StopCase> stops;
    };
    const Way ways[] = {
        {"beside and rename",
         false,
         {{S::NewFileMade, Text::Old, "obs.txt.new", Text::Any, Kind::NewFile},
          {S::NewFileWritten, Text::Old, "obs.txt.new", Text::New, Kind::WholeNewFile},
          {S::NewFileSynced, Text::Old, "obs.txt.new", Text::New, Kind::WholeNewFile},
          {S::Renamed, Text::New, nullptr, Text::Any, std::nullopt}}},
        {"in place",
         true,
         {{S::CopyMade, Text::Old, "obs.txt.old", Text::Any, Kind::PartialCopy},
          {S::CopyWritten, Text::Old, "obs.txt.old", Text::Old, Kind::PartialCopy},
          {S::CopySynced, Text::Old, "obs.txt.old", Text::Old, Kind::PartialCopy},
          {S::CopyWhole, Text::Old, "obs.txt.old", Text::Old, Kind::WholeCopy},
          {S::FileWritten, Text::Any, "obs.txt.old", Text::Old, Kind::WholeCopy},
          {S::FileCut, Text::New, "obs.txt.old", Text::Old, Kind::WholeCopy, true},
          {S::FileSynced, Text::New, "obs.txt.old", Text::Old, Kind::WholeCopy, true},
          {S::CopyRemoved, Text::New, nullptr, Text::Any, std::nullopt}}},
    };
    const auto matches = [&](const std::string& text, Text t) {
        return t == Text::Any || text == (t == Text::Old ? old : now);
    };
    for (const Way& way : ways) {
        for (const StopCase& c : way.stops) {
            SCOPED_TRACE(testing::Message() << way.name << ", step " << static_cast<int>(c.step));
            ScopedWorkDir dir;
            const fs::path file = dir.path() / "obs.txt";
            zeltest::write_text(file, old);
            if (way.secondName) fs::create_hard_link(file, dir.path() / "second.txt");
            save_stopped_at(c.step, file, now);
            EXPECT_TRUE(matches(read_text(file), c.file));
            std::vector<std::string> names{"obs.txt"};
            if (way.secondName) names.push_back("second.txt");
            if (c.beside != nullptr) {
                names.push_back(c.beside);
                EXPECT_TRUE(matches(read_text(dir.path() / c.beside), c.besideText));
            }
            std::sort(names.begin(), names.end());
            EXPECT_EQ(names_in(dir.path()), names);
            // The old text is whole somewhere, until the new one is.
            if (read_text(file) != now) {
                EXPECT_TRUE(read_text(file) == old || (c.beside != nullptr && read_text(dir.path() / c.beside) == old));
            }
            // What was left is known for what it is: a copy is whole only
            // once it holds the old text whole.
            const std::vector<fw::LeftFile> left = fw::files_left_beside(file.string());
            ASSERT_EQ(left.size(), c.found ? 1u : 0u);
            if (c.found) {
                EXPECT_EQ(left[0].kind, *c.found);
                EXPECT_EQ(left[0].path, (dir.path() / c.beside).string());
                if (*c.found == Kind::WholeCopy) {
                    EXPECT_EQ(left[0].length, old.size());
                }
                if (*c.found == Kind::WholeNewFile) {
                    EXPECT_EQ(left[0].length, now.size());
                }
                // The copy of a save that wrote the file whole says what the
                // file then holds: the new text's length and sum.
                EXPECT_EQ(left[0].saysFinished, c.saysFinished);
                if (c.saysFinished) {
                    EXPECT_EQ(left[0].finishedLength, now.size());
                    EXPECT_EQ(left[0].finishedSum, fw::text_sum(now));
                    EXPECT_TRUE(fw::file_holds(file.string(), now.size(), fw::text_sum(now)));
                }
            }
            // The next save goes through, beside what was left, and leaves
            // it as it was.
            ASSERT_TRUE(fw::write_file(file.string(), std::string_view("again")));
            EXPECT_EQ(read_text(file), "again");
            if (way.secondName) {
                EXPECT_EQ(read_text(dir.path() / "second.txt"), "again");
            }
            EXPECT_EQ(names_in(dir.path()), names);
            // What held nothing the file did not goes; a whole copy goes only
            // when asked to.
            if (c.found) {
                EXPECT_TRUE(fw::remove_left_file(left[0]));
            }
            EXPECT_EQ(fw::files_left_beside(file.string()).size(), 0u);
        }
    }
}

// A whole copy put back after a save in place stopped midway: the file
// takes the old text again and keeps its links, and the text it held (the
// new text's start and the old one's end) is kept whole beside it; a stop
// before the file is synced leaves the copy to be put back again, a stop
// before the text it held is whole leaves no part of it under a name.
TEST(WriteFileStopped, PuttingACopyBackIsSafeAtEveryStep) {
    using S = fw::WriteStep;
    const std::string old(300000, 'o');
    const std::string now(1000, 'n');  // shorter: the file is the new text's start and the old text's end
    const std::string mixed = now + old.substr(now.size());
    struct Case {
        S step;
        bool fileBack;   // the file holds the old text after the stop
        bool keptNamed;  // the text it held lies beside it, whole, under its name
        bool copyLeft;
    };
    for (const Case c : {Case{S::KeptWritten, false, false, true}, Case{S::KeptSynced, false, true, true},
                         Case{S::FileWritten, true, true, true}, Case{S::FileSynced, true, true, true},
                         Case{S::CopyRemoved, true, true, false}}) {
        SCOPED_TRACE(static_cast<int>(c.step));
        ScopedWorkDir dir;
        const fs::path file = dir.path() / "obs.txt";
        zeltest::write_text(file, old);
        fs::create_hard_link(file, dir.path() / "second.txt");
        save_stopped_at(S::FileWritten, file, now);
        ASSERT_EQ(read_text(file), mixed);
        std::vector<fw::LeftFile> left = fw::files_left_beside(file.string());
        ASSERT_EQ(left.size(), 1u);
        ASSERT_EQ(left[0].kind, Kind::WholeCopy);

        ASSERT_TRUE(writetest::stopped_after(c.step, [&] { (void)fw::put_back(file.string(), left[0]); }));
        EXPECT_EQ(read_text(file), c.fileBack ? old : mixed);
        EXPECT_EQ(read_text(dir.path() / "second.txt"), c.fileBack ? old : mixed);
        std::vector<std::string> names{"obs.txt", "obs.txt.old", "second.txt"};
        if (c.keptNamed) names.insert(names.begin() + 2, "obs.txt.replaced");
        if (!c.copyLeft) names.erase(names.begin() + 1);
        EXPECT_EQ(names_in(dir.path()), names);
        if (c.keptNamed) {
            EXPECT_EQ(read_text(dir.path() / "obs.txt.replaced"), mixed);
        }
        left = fw::files_left_beside(file.string());
        ASSERT_EQ(left.size(), c.copyLeft ? 1u : 0u);
        if (c.copyLeft) {
            EXPECT_EQ(left[0].kind, Kind::WholeCopy);
            // Put back once more, to its end: what the file holds is kept
            // again, unless it is the copy's text.
            std::string kept;
            const fw::WriteStatus s = fw::put_back(file.string(), left[0], &kept);
            EXPECT_TRUE(s) << s.error;
            if (c.fileBack) {
                EXPECT_EQ(kept, "");
            } else {
                EXPECT_EQ(kept, (dir.path() / (c.keptNamed ? "obs.txt.replaced1" : "obs.txt.replaced")).string());
                EXPECT_EQ(read_text(kept), mixed);
            }
        }
        EXPECT_EQ(read_text(file), old);
        EXPECT_EQ(read_text(dir.path() / "second.txt"), old);
        EXPECT_EQ(read_text(dir.path() / "obs.txt.replaced"), mixed);
        EXPECT_EQ(fw::files_left_beside(file.string()).size(), 0u);
    }
}

// What lies beside a file under a save's names is a leftover only when it
// bears a save's mark, is a regular file of one name and is not in use;
// a copy is whole only with the length it was marked with. A file of the
// user's of such a name is never taken for one, nor removed.
TEST(LeftFiles, OnlyWhatASaveMarkedIsTakenForALeftover) {
    ScopedWorkDir dir;
    const fs::path file = dir.path() / "obs.txt";
    zeltest::write_text(file, "the file");
    const auto make = [&](const char* name, const std::string& text, const char* mark) {
        const fs::path p = dir.path() / name;
        zeltest::write_text(p, text);
        if (mark != nullptr) {
            EXPECT_EQ(::setxattr(p.c_str(), "user.zelvo.save", mark, std::strlen(mark), 0), 0);
        }
        return p;
    };
    struct Case {
        const char* what;
        const char* name;
        std::string text;
        std::string mark_;  // none when empty
        std::optional<Kind> found;
        bool removable;
        const char* mark() const { return mark_.empty() ? nullptr : mark_.c_str(); }
    };
    // "M C": M bytes of the sum C.
    const auto whole = [](const std::string& t) {
        char sum[20];
        std::snprintf(sum, sizeof sum, "%016llx", static_cast<unsigned long long>(fw::text_sum(t)));
        return std::to_string(t.size()) + " " + sum;
    };
    const Case cases[] = {
        {"a whole new file", "obs.txt.new", "new", "new " + whole("new"), Kind::WholeNewFile, true},
        {"a new file whose mark reached the disk before its bytes", "obs.txt.new", "nex", "new " + whole("new"),
         Kind::NewFile, true},
        {"a new file shorter than its mark says", "obs.txt.new", "ne", "new " + whole("new"), Kind::NewFile, true},
        {"the copy of a save that wrote the file whole", "obs.txt.old", "older", "copy 5 new " + whole("the file"),
         Kind::WholeCopy, true},
        {"a finished save's mark without its sum", "obs.txt.old", "older", "copy 5 new 8", std::nullopt, false},
        {"a sum of other digits", "obs.txt.new", "new", "new 3 00000000000000xy", std::nullopt, false},
        {"a whole new file's mark on a copy's name", "obs.txt.old", "new", "new " + whole("new"), std::nullopt, false},
        {"a copy of the user's own", "obs.txt.old", "older", "", std::nullopt, false},
        {"a whole copy", "obs.txt.old", "older", "copy 5", Kind::WholeCopy, true},
        {"a whole copy under a number", "obs.txt.old12", "older", "copy 5", Kind::WholeCopy, true},
        {"a copy cut short after it was whole", "obs.txt.old", "old", "copy 5", Kind::DamagedCopy, false},
        {"a copy that grew", "obs.txt.old", "older text", "copy 5", Kind::DamagedCopy, false},
        {"a copy stopped while it was written", "obs.txt.old", "ol", "copy", Kind::PartialCopy, true},
        {"a new file stopped before its rename", "obs.txt.new", "new", "new", Kind::NewFile, true},
        {"a copy's mark on a new file's name", "obs.txt.new", "new", "copy 3", std::nullopt, false},
        {"a new file's mark on a copy's name", "obs.txt.old", "old", "new", std::nullopt, false},
        {"a mark of another length", "obs.txt.old", "older", "copy 5x", std::nullopt, false},
        {"another name", "obs.txt.older", "older", "copy 5", std::nullopt, false},
        {"another file's copy", "other.txt.old", "older", "copy 5", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path p = make(c.name, c.text, c.mark());
        const std::vector<fw::LeftFile> left = fw::files_left_beside(file.string());
        ASSERT_EQ(left.size(), c.found ? 1u : 0u);
        if (c.found) {
            EXPECT_EQ(left[0].kind, *c.found);
            EXPECT_EQ(left[0].path, p.string());
            EXPECT_EQ(left[0].size, c.text.size());
            EXPECT_EQ(left[0].saysFinished, c.mark_.find(" new ") != std::string::npos);
            EXPECT_EQ(fw::remove_left_file(left[0]), c.removable);
            // A damaged copy is never put back.
            if (*c.found != Kind::WholeCopy) {
                EXPECT_FALSE(fw::put_back(file.string(), left[0]));
            }
        }
        EXPECT_EQ(fs::exists(p), !c.removable);
        EXPECT_EQ(read_text(file), "the file");
        fs::remove(p);
    }

    // Found through a symbolic link to the file, beside the file itself.
    const fs::path copy = make("obs.txt.old", "older", "copy 5");
    fs::create_symlink(file, dir.path() / "link.txt");
    ASSERT_EQ(fw::files_left_beside((dir.path() / "link.txt").string()).size(), 1u);
    fs::remove(dir.path() / "link.txt");

    // Not a leftover: a link to a marked copy, a copy of two names, one in
    // use by a save running now (which holds it locked).
    fs::rename(copy, dir.path() / "elsewhere");
    fs::create_symlink(dir.path() / "elsewhere", copy);
    EXPECT_EQ(fw::files_left_beside(file.string()).size(), 0u);
    fs::remove(copy);
    fs::create_hard_link(dir.path() / "elsewhere", copy);
    EXPECT_EQ(fw::files_left_beside(file.string()).size(), 0u);
    fs::remove(dir.path() / "elsewhere");
    std::vector<fw::LeftFile> left = fw::files_left_beside(file.string());
    ASSERT_EQ(left.size(), 1u);
    {
        const int held = ::open(copy.c_str(), O_RDONLY);
        ASSERT_EQ(::flock(held, LOCK_EX), 0);
        EXPECT_EQ(fw::files_left_beside(file.string()).size(), 0u);
        EXPECT_FALSE(fw::remove_left_file(left[0]));
        EXPECT_FALSE(fw::put_back(file.string(), left[0]));
        ::close(held);
    }
    // Replaced since it was found: not removed, not put back.
    make("obs.txt.old.tmp", "newer", "copy 5");
    fs::rename(dir.path() / "obs.txt.old.tmp", copy);
    EXPECT_FALSE(fw::remove_left_file(left[0]));
    EXPECT_FALSE(fw::put_back(file.string(), left[0]));
    EXPECT_EQ(read_text(copy), "newer");
    EXPECT_EQ(read_text(file), "the file");
}

// In place, a full disk: the copy beside cannot be made (nothing happens),
// or the file cannot be written whole (the copy is put back).
TEST(WriteFileInPlace, AFullDiskLeavesTheOldTextAndNoCopy) {
    ScopedWorkDir dir;
    const fs::path file = dir.path() / "obs.txt";
    const std::string old(5000, 'o');
    const std::string big(20000, 'n');
    struct Case {
        std::int64_t room;
        const char* reason;
    };
    for (const Case c :
         {Case{10, "No copy of it can be made beside it (No space left on device); the file was left as it was."},
          Case{5000 + 100, "No space left on device"}}) {
        SCOPED_TRACE(c.room);
        zeltest::write_text(file, old);
        fs::create_hard_link(file, dir.path() / "second.txt");
        fw::WriteStatus s;
        {
            zeltest::FullDisk full("obs.txt", c.room);
            s = fw::write_file(file.string(), big);
            EXPECT_TRUE(full.hit());
        }
        EXPECT_FALSE(s);
        EXPECT_EQ(s.reason, c.reason);
        EXPECT_EQ(read_text(file), old);
        EXPECT_EQ(read_text(dir.path() / "second.txt"), old);
        EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"obs.txt", "second.txt"}));
        fs::remove(dir.path() / "second.txt");
    }
}

}  // namespace
