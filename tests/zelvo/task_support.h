// The task launcher's tests share these: dialogs that answer from queues,
// observation lines, and a started program with scripted boxes, file
// dialogs and dialogs.
#pragma once

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "framework/cp1252.h"
#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "framework/printing.h"
#include "framework/progress.h"
#include "shell_support.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/taskdialogs.h"
#include "zelvo/observations/ocdialogs.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/shell/app.h"
#include "zelvomat/small_package.h"

namespace zeltest {

namespace fs = std::filesystem;
using namespace zelvo;
using fw::Answer;

// Dialogs that answer from queues and record what they were shown.
struct ScriptedDialogs : TaskDialogs {
    std::vector<StringEditRequest> edits;
    std::deque<std::optional<std::string>> editAnswers;
    std::optional<std::string> magnitudeAnswer = std::string("18.5");
    std::optional<std::pair<std::string, std::string>> toleranceAnswer = std::make_pair("  20.0", "  10.0");
    std::optional<ObsChoice> obsAnswer;
    std::optional<SeparationChoice> sepAnswer;
    int sepObservatory = -1;
    SeparationChoice sepStart;

    std::optional<std::string> editLine(const StringEditRequest& r) override {
        edits.push_back(r);
        if (editAnswers.empty()) return std::nullopt;
        auto a = editAnswers.front();
        editAnswers.pop_front();
        return a;
    }
    std::optional<std::string> magnitude(const std::string&, Library&) override { return magnitudeAnswer; }
    std::optional<std::pair<std::string, std::string>> tolerance(const std::string&, const std::string&) override {
        return toleranceAnswer;
    }
    std::optional<ObsChoice> observatoryChoice() override { return obsAnswer; }
    std::optional<SeparationChoice> separation(const SeparationChoice& start, AppContext&, Library&) override {
        sepStart = start;
        if (!sepAnswer) return std::nullopt;
        SeparationChoice answer = *sepAnswer;
        answer.observatory = sepObservatory;
        return answer;
    }
    // The observation type: the code to choose (nothing: Cancel).
    std::optional<int> typeAnswer;
    bool observationType(ObsTypeModel& m) override {
        if (!typeAnswer) return false;
        m.start(*typeAnswer);
        return m.ok();
    }
    std::optional<OcAccuracySettings> accuracyAnswer;
    bool accuracy(AppContext&, OcAccuracySettings& settings, bool) override {
        if (!accuracyAnswer) return false;
        settings = *accuracyAnswer;
        return true;
    }
    // The orbit parameters: what the user clicks in the dialog.
    std::function<void(OrbitParamModel&)> orbitAnswer;
    void orbitParameters(OrbitParamModel& m, std::function<void(bool)>) override {
        m.init();
        if (orbitAnswer) orbitAnswer(m);
    }
};

// An 80-column observation line.
inline std::string obs_line(const std::string& name, const std::string& code = "095") {
    std::string l = name;
    l.resize(15, ' ');
    l += "2005 03 11.12345 12 34 56.78 +12 34 56.7          15.2V       ";
    l.resize(77, ' ');
    l += code;
    return l;
}

// n records of the observatory list (79 columns each, without line ends):
// codes 000, 001, ... named "Site 0", "Site 1", ...
inline std::string obs_records(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        char code[12];
        std::snprintf(code, sizeof code, "%03d", i);
        std::string r = std::string(code) + "   0.0000 0.62411 +0.77873 Site " + std::to_string(i);
        r.resize(79, ' ');
        out += r;
    }
    return out;
}

inline std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// A started program with scripted boxes, file dialogs and dialogs.
struct Started {
    zeltest::Package pkg;
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};
    fw::ScriptedPrintDialogService prints;
    fw::ScopedPrintDialogService usePrints{prints};
    ScriptedDialogs dialogs;
    TaskApp app{pkg.lib, pkg.work.dir_slash() + "bin/"};
    Started() {
        app.setDialogs(&dialogs);
        EXPECT_TRUE(app.initInstance());
        pkg.lib.calls.clear();
    }
    ~Started() {
        fw::set_pump_hook({});
        fw::setMessageTitle("ZELVO-21");
    }
    AppContext& ctx() { return app.context(); }
    std::string path(const std::string& name) const { return pkg.work.dir_slash() + name; }
    void writeLines(const std::string& name, const std::vector<std::string>& lines) {
        std::string text;
        for (const auto& l : lines) text += l + "\r\n";
        zeltest::write_text(path(name), text);
    }
    fw::LineListView* activeList() {
        fw::ChildFrame* f = app.frame()->activeChildFrame();
        return f != nullptr ? dynamic_cast<fw::LineListView*>(f->view()) : nullptr;
    }
    // The active O-C input window (null when another is active).
    COCView* ocView() {
        fw::ChildFrame* f = app.frame()->activeChildFrame();
        return f != nullptr ? dynamic_cast<COCView*>(f->view()) : nullptr;
    }
    // The active task window's frame, its task code (-1 without one) and
    // the text of its header bar (its lines ended by "\n").
    TaskChildFrame* activeFrame() { return dynamic_cast<TaskChildFrame*>(app.frame()->activeChildFrame()); }
    int activeTask() { return activeFrame() != nullptr ? activeFrame()->taskCode() : -1; }
    std::string activeHeader() {
        fw::ChildFrame* f = app.frame()->activeChildFrame();
        return f != nullptr ? fw::toCp1252(f->controlText(bars::kHeaderEdit)) : std::string();
    }
    fw::LineDocument* activeDoc() {
        fw::ChildFrame* f = app.frame()->activeChildFrame();
        return f != nullptr ? dynamic_cast<fw::LineDocument*>(f->document()) : nullptr;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        for (const auto& s : boxes.shown) t.push_back(s.text);
        return t;
    }
    // Tasks|O - C on the file name with lines; OC1.cfg is created.
    void openOc(const std::vector<std::string>& lines, Answer create = Answer::Yes) {
        writeLines("obs.oc", lines);
        boxes.answers.push_back(create);
        files.answers.push_back(path("obs.oc"));
        app.OnTasksOc();
    }
    void openIdent(const std::vector<std::string>& lines) {
        writeLines("list.idn", lines);
        files.answers.push_back(path("list.idn"));
        app.OnTasksIdentifications();
    }
};

// The program started through the real library on a working directory of
// the small data package (its "setpar" and "setpath"), with scripted boxes,
// file dialogs and dialogs. pkg is empty, and the program not started, when
// the package cannot be built.
struct SmallPackageStarted {
    std::string pkg = small_package_dir();
    ScopedWorkDir work;
    bool settings = copySettings();
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};
    ScriptedDialogs dialogs;
    ZelvomatLibrary lib;
    TaskApp app{lib, work.dir_slash() + "bin/"};
    bool started = settings && start();

private:
    bool copySettings() {
        if (pkg.empty()) return false;
        copy_package_settings(pkg, work.path());
        return true;
    }
    bool start() {
        app.setDialogs(&dialogs);
        return app.initInstance();
    }
};

}  // namespace zeltest
