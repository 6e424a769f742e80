// The commands of the Tasks menu and the run commands of the task windows:
// plates, observatories, identifications and the O-C task.
#include <QApplication>
#include <QCursor>
#include <charconv>
#include <filesystem>
#include <sstream>

#include "framework/binfile.h"
#include "framework/document.h"
#include "framework/filedialogs.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "framework/waitcursor.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/lineedit.h"
#include "zelvo/app/occonfig.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/ephemeris/ephsetup.h"
#include "zelvo/ephemeris/orbitinput.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/observations/lineview.h"
#include "zelvo/observations/ocdialogs.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/observations/platelist.h"
#include "zelvo/observations/plateplot.h"
#include "zelvo/shell/app.h"
#include "zelvomat/io/fields.h"
#include "zelvomat/io/files.h"

namespace zelvo {

using namespace fw::ids;
namespace files = zelvomat::files;

namespace {

const std::vector<int> kPanesA{kSeparator, kIndicatorRec, kIndicatorCaps};
const std::vector<int> kPanesB{kSeparator, kIndicatorOvr, kIndicatorRec, kIndicatorCaps};
const std::vector<int> kPanesC{kSeparator, kIndicatorNum, kIndicatorExt, kIndicatorRec, kIndicatorCaps};

const char kEmptyInput[] = "Error: empty input file! Add strings or Save your file";

// The wait cursor for the life of the object.
using WaitCursor = fw::WaitCursor;

// Size of a file in bytes, -1 when it does not exist.
long long lengthOf(const std::string& path) {
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? -1 : static_cast<long long>(n);
}

// An input file must exist and hold something; false after the message.
bool inputHasLines(const std::string& path) {
    const long long n = lengthOf(path);
    if (n < 0) {
        fw::message("Cannot open the input file " + path, fw::Buttons::Ok, fw::Icon::Warning);
        return false;
    }
    if (n == 0) {
        fw::message(kEmptyInput);
        return false;
    }
    return true;
}

// Creates the file empty when it does not exist; false (and the reason
// shown) when it cannot be made.
bool createIfMissing(const std::string& path) {
    std::error_code ec;
    if (std::filesystem::exists(path, ec)) return true;
    return fw::write_file_or_warn(path, std::string_view());
}

// Empties a work file; false (and the reason shown) when it cannot be written.
bool createEmpty(const std::string& path) { return fw::write_file_or_warn(path, std::string_view()); }

// The value of a number typed in a dialog (C convention; leading blanks
// and a plus sign allowed); 0 for a text that is not a number.
double text_value(std::string_view t) {
    while (!t.empty() && t.front() == ' ') t.remove_prefix(1);
    if (!t.empty() && t.front() == '+') t.remove_prefix(1);
    double v = 0;
    std::from_chars(t.data(), t.data() + t.size(), v);
    return v;
}

std::string leftField(const std::string& text, std::size_t width) {
    std::string f = text.substr(0, width);
    f.resize(width, ' ');
    return f;
}

// The active task window, its lines and its list.
struct ActiveList {
    TaskChildFrame* frame = nullptr;
    fw::LineListView* view = nullptr;
    LineWindow lines;
};

std::optional<ActiveList> active_list(fw::MainFrame* mf) {
    if (mf == nullptr) return std::nullopt;
    auto* frame = dynamic_cast<TaskChildFrame*>(mf->activeChildFrame());
    if (frame == nullptr) return std::nullopt;
    auto* doc = dynamic_cast<fw::LineDocument*>(frame->document());
    auto* view = dynamic_cast<fw::LineListView*>(frame->view());
    if (doc == nullptr || view == nullptr) return std::nullopt;
    // The window's own record format (the O-C window's follows its data type).
    const auto* editor = dynamic_cast<LineEditorView*>(view);
    ActiveList a{
        frame,
        view,
        {&doc->lines, doc, editor != nullptr ? editor->formatKey() : frame->formatKey(), view->selectedRows()}};
    return a;
}

// The request of a plate search's window: the run it shows.
WindowRequest plateRequest(std::shared_ptr<const PlateSearchRun> run) {
    WindowRequest r;
    r.plate = std::move(run);
    return r;
}

}  // namespace

bool TaskApp::setPanes(const std::vector<int>& ids) { return frame() != nullptr && frame()->setIndicators(ids); }

fw::Document* TaskApp::openIn(const char* docName, const std::string& path, WindowRequest request) {
    fw::DocTemplate* t = findTemplate(docName);
    if (t == nullptr) return nullptr;
    return openDocumentFile(*t, path, fw::OpenRequest(std::move(request)));
}

void TaskApp::restoreWorkDir() { restore_work_dir(ctx_.WorkDir); }

int TaskApp::checkAndWriteInput(const std::string& file, int task, int system, int key, BatchCheck& batch) {
    std::optional<ActiveList> a = active_list(mainFrame());
    if (!a) {
        fw::message("Fail:No Activate View");
        return -1;
    }
    std::vector<int> rows = a->lines.selected;
    if (rows.empty())
        for (int i = 0; i < static_cast<int>(a->lines.lines->size()); ++i) rows.push_back(i);
    std::ostringstream out;
    int written = 0;
    bool cancelled = false;
    const eph::PackageYears years = eph::packageYears(ctx_.WorkDir);
    for (int i : rows) {
        LineEditSession session;
        session.dateSpan = acceptedDateSpan(task, years.first, years.last);
        const BatchLine checked = checkBatchLine(session, lib_, dialogs(), a->lines, i, task, system, key, batch);
        if (checked == BatchLine::Cancelled) {
            cancelled = true;
            break;
        }
        if (checked == BatchLine::Skipped) continue;
        WriteListLine(*a->view, i, key, &out);
        ++written;
    }
    if (a->lines.document->isModified()) a->view->onUpdate();
    if (!cancelled && written == 0 && batch.skipped > 0) {
        fw::message("Every line was skipped: nothing to calculate. " + batch.summary());
        return -1;
    }
    // The lines checked before a cancel are written too; they count as
    // written once the whole file is.
    const bool stored = fw::write_file_or_warn(file, out.view());
    return cancelled || !stored ? -1 : written;
}

void TaskApp::reportSkippedLines(const BatchCheck& batch, WindowRequest& request) {
    if (batch.skipped == 0) return;
    request.header += "  " + batch.summary();
    request.statusText = batch.summary();
}

// Tasks|Plates: the plate list file in the plate list window.
void TaskApp::OnTasksPlates() {
    if (!setPanes(kPanesA)) return;
    fw::FileDialogRequest desc;
    desc.defaultExt = "plt";
    desc.filter = "Plate files (*.plt)|*.plt|All files (*.*)|*.*||";
    desc.promptCreate = true;
    const std::optional<std::string> path = fw::fileDialogs().ask(desc);
    if (!path) return;
    ctx_.PlateFilePath = *path;
    if (!createIfMissing(*path)) return;
    restoreWorkDir();
    WindowRequest request;
    request.taskCode = kTaskPlates;
    openIn("UltPla", ctx_.PlateFilePath, std::move(request));
}

void TaskApp::plateSearch(bool objectList) {
    if (objectList && !setPanes(kPanesA)) return;
    std::optional<ActiveList> a = active_list(mainFrame());
    if (!a) {
        fw::message("Fail:No Activate View");
        return;
    }
    // The search takes its line from the window: a line added there counts
    // before the file is saved.
    if (a->lines.lines == nullptr || a->lines.lines->empty()) {
        fw::message(kEmptyInput);
        return;
    }
    if (a->lines.selected.empty()) {
        fw::message("No string selected");
        return;
    }
    const int row = a->lines.selected.front();
    LineEditSession session;
    const eph::PackageYears years = eph::packageYears(ctx_.WorkDir);
    session.dateSpan = acceptedDateSpan(1, years.first, years.last);
    const bool accepted = CheckLine(session, lib_, dialogs(), a->lines, row, 1, 1, 1);
    if (a->lines.document->isModified()) a->view->onUpdate();
    if (!accepted) return;
    const std::optional<std::string> mag = dialogs().magnitude("25.0", lib_);
    if (!mag) return;
    const double magLimit = text_value(*mag);
    // The line as it is now (with the geocentre put in when the user chose
    // it): what the search gets is what the object list and the plot show.
    std::string line = (*a->lines.lines)[static_cast<std::size_t>(row)].substr(0, 80);
    line.resize(80, ' ');
    line += "\r\n";
    {
        fw::BusyGuard busy;
        if (!busy.acquired()) return;
        const std::string result = ctx_.WorkDir + std::string(files::kPlateResult);
        if (!createEmpty(result)) return;
        WaitCursor wait;
        int found = 0;
        noteLibraryTaskRun(ctx_);
        lib_.PltCalc(line.data(), static_cast<int>(line.size()), magLimit, found);
    }
    WaitCursor wait;
    // What the search computed, kept by the windows that show it.
    lastPlate_ = std::make_shared<const PlateSearchRun>(
        readPlateSearchRun(ctx_.WorkDir + std::string(files::kPlateResult), line));
    if (objectList) {
        openPlateObjectList(lastPlate_);
    } else if (fw::ChildFrame* plot = openPlate("Pict", plateRequest(lastPlate_))) {
        // The plate list window the search came from holds back its Plot
        // of plate while this plot is open.
        if (auto* plates = dynamic_cast<CUltPlateView*>(a->view)) plates->setPlot(plot);
    }
}

void TaskApp::OnPlateObjectList() { plateSearch(true); }
void TaskApp::OnPlatePlot() { plateSearch(false); }

void TaskApp::OnResultPlatePlot() {
    // A plate object list has one plot: while it is open the command brings
    // it to the front instead of opening a second. The plot draws the list's
    // own plate and objects.
    fw::ChildFrame* active = mainFrame() != nullptr ? mainFrame()->activeChildFrame() : nullptr;
    auto* list = active != nullptr ? dynamic_cast<CPlateResultView*>(active->view()) : nullptr;
    if (list != nullptr && list->plot() != nullptr) {
        mainFrame()->showChildFrame(list->plot());
        return;
    }
    std::shared_ptr<const PlateSearchRun> run = list != nullptr ? list->run() : lastPlate_;
    WaitCursor wait;
    fw::ChildFrame* plot = openPlate("Pict", plateRequest(std::move(run)));
    if (plot != nullptr && list != nullptr) list->setPlot(plot);
}

fw::ChildFrame* TaskApp::openPlate(const char* docName, WindowRequest request) {
    fw::Document* d = openIn(docName, ctx_.WorkDir + std::string(files::kPlateResult), std::move(request));
    return d != nullptr ? mainFrame()->activeChildFrame() : nullptr;
}

fw::ChildFrame* TaskApp::openPlateObjectList(std::shared_ptr<const PlateSearchRun> run) {
    // The plate's description: the first two records of the search's head.
    WindowRequest request = plateRequest(run);
    if (run != nullptr && run->head)
        request.header = run->description();
    else
        fw::message("Warning: header file not found");
    request.taskCode = kTaskPlateList;
    return openPlate("PlaLT", std::move(request));
}

void TaskApp::OnPlotObjectList() {
    // The plot's own object list: the objects of the plot's search with its
    // plate's description, and its Plot of plate brings this plot back
    // instead of opening a second one.
    fw::ChildFrame* plot = mainFrame() != nullptr ? mainFrame()->activeChildFrame() : nullptr;
    auto* doc = plot != nullptr && dynamic_cast<CPlatePict*>(plot->view()) != nullptr
                    ? dynamic_cast<CPlateListDoc*>(plot->document())
                    : nullptr;
    if (doc == nullptr) plot = nullptr;
    fw::ChildFrame* list = openPlateObjectList(doc != nullptr ? doc->run() : lastPlate_);
    if (auto* view = list != nullptr ? dynamic_cast<CPlateResultView*>(list->view()) : nullptr) view->setPlot(plot);
}

// Tasks|Observatories: both lists are backed up, then the text list opens.
void TaskApp::OnTasksObservatories() {
    if (!setPanes(kPanesB)) return;
    {
        fw::BusyGuard busy;
        if (!busy.acquired()) return;
        ctx_.ObservatoryFilePath = lib_.obspat();
        if (ctx_.ObservatoryFilePath.empty()) {
            const std::string e = lib_.lastError();
            fw::message(e.empty() ? "Cannot find the observatory list." : e, fw::Buttons::Ok, fw::Icon::Warning);
            return;
        }
        // The list opens for editing only once both backups are made (a
        // failed one has shown its message).
        lib_.obsbak();
        if (!lib_.lastError().empty()) return;
        lib_.obsba1();
        if (!lib_.lastError().empty()) return;
    }
    WindowRequest request;
    request.taskCode = kTaskObservatories;
    openIn("Observ1", ctx_.ObservatoryFilePath, std::move(request));
}

void TaskApp::OnObservatoriesSelect() {
    // The selection window is the selection's (read-only), with its title.
    WindowRequest request;
    request.taskCode = kTaskObservatories;
    request.observatorySelection = true;
    request.selectionText = "Selection by ";
    const std::optional<ObsChoice> choice = dialogs().observatoryChoice();
    if (!choice) return;
    int mode = 0;
    std::string text;
    if (choice->choice == 1) {
        mode = 2;
        text = choice->fragment;
        request.selectionText += "fragment '" + text + "'";
    } else if (choice->choice == 0) {
        mode = 1;
        text = choice->number;
        request.selectionText += "number " + text;
    } else {
        return;
    }
    // The search text has room for 32 characters.
    text = text.substr(0, 32);
    const std::string result = ctx_.WorkDir + std::string(files::kObservatorySelection);
    std::error_code ec;
    std::filesystem::remove(result, ec);
    // An open list window with edits not yet saved (a station added, say)
    // is searched as it stands; otherwise the library searches the list as
    // saved.
    const LineListDocument* edited = nullptr;
    if (mainFrame() != nullptr)
        for (fw::ChildFrame* f : mainFrame()->childFrames()) {
            const auto* v = dynamic_cast<const CIndentView*>(f->view());
            if (v != nullptr && v->mode() == IndentMode::ObservatoryList && v->doc() != nullptr &&
                v->doc()->isModified())
                edited = v->doc();
        }
    int found = 0;
    {
        fw::BusyGuard busy;
        if (!busy.acquired()) return;
        WaitCursor wait;
        if (edited != nullptr) {
            const ObservatorySelection selection = selectObservatoryLines(edited->lines, mode, text);
            if (!fw::write_file_or_warn(result, selection.records)) return;
            found = selection.found;
        } else {
            lib_.sea_ob1(mode, text.data(), static_cast<int>(text.size()), found);
        }
    }
    if (found == 0) {
        fw::message("Fragment not found");
        return;
    }
    WaitCursor wait;
    ctx_.EditCommandEnabled = 0;
    openIn("Observ1", result, std::move(request));
}

// Observatories|Calculate: the parallax calculation, starting from the
// first selected record of the active observatory window.
void TaskApp::OnObservatoriesCalculate() {
    std::string record;
    fw::ChildFrame* f = mainFrame() != nullptr ? mainFrame()->activeChildFrame() : nullptr;
    if (auto* v = f != nullptr ? dynamic_cast<CIndentView*>(f->view()) : nullptr;
        v != nullptr && v->observatoryMode()) {
        const std::vector<int> sel = v->selectedRows();
        const LineListDocument* d = v->doc();
        if (!sel.empty() && d != nullptr && sel.front() < static_cast<int>(d->lines.size()))
            record = d->lines[static_cast<std::size_t>(sel.front())];
    }
    dialogs().parallax(record);
}

void TaskApp::OnTasksIdentifications() {
    if (!setPanes(kPanesC)) return;
    restoreWorkDir();
    fw::FileDialogRequest desc;
    desc.defaultExt = "idn";
    desc.filter = "Ident files (*.idn)|*.idn|All files (*.*)|*.*||";
    desc.promptCreate = true;
    const std::optional<std::string> path = fw::fileDialogs().ask(desc);
    if (!path) return;
    ctx_.IdentFilePath = *path;
    if (!createIfMissing(*path)) return;
    restoreWorkDir();
    WindowRequest request;
    request.taskCode = kTaskIdInput;
    openIn("Indent", ctx_.IdentFilePath, std::move(request));
}

void TaskApp::OnIdentificationIdentify() {
    if (!inputHasLines(ctx_.IdentFilePath)) return;
    RunCounters run;
    run.first = 1;
    run.last = 0;
    BatchCheck batch;
    const int written = checkAndWriteInput(ctx_.WorkDir + std::string(files::kIdInput), 2, 1, 10, batch);
    if (written < 0) return;
    run.last = written;
    const auto tol = dialogs().tolerance("  30.0", "  30.0");
    if (!tol) return;
    const double ra = text_value(tol->first), decl = text_value(tol->second);
    WaitCursor wait;
    if (!createEmpty(ctx_.WorkDir + std::string(files::kIdResult))) return;
    run.status = 0;
    noteLibraryTaskRun(ctx_);
    ++ctx_.IdRunSerial;
    if (!runWithProgress(1, run.last, run.first, 1,
                         [&] { lib_.IdCalc(run.status, run.first, run.last, ra, decl, ProgressStep); })) {
        fw::message("A calculation is in progress.");
        return;
    }
    // The window keeps its run: its counters and tolerances, and its head,
    // what the run wrote and the lines it left out.
    WindowRequest request;
    request.taskCode = kTaskIdResult;
    request.fromRun = true;
    request.counters = run;
    request.serial = ctx_.IdRunSerial;
    request.tolerance = {decl, ra};
    request.head = idRunHead(ctx_.WorkDir, batch.summary());
    reportSkippedLines(batch, request);
    openIn("IndRes", ctx_.WorkDir + std::string(files::kIdResult), std::move(request));
}

// Tasks|O - C: a usable OC1.cfg, then the observation file in the O-C input
// window.
void TaskApp::OnTasksOc() {
    if (!setPanes(kPanesA)) return;
    std::optional<OcConfigRecord> rec = readOcConfig(ctx_.WorkDir);
    if (!rec || !ocConfigUsable(*rec)) {
        if (fw::message("No configuration file or it's wrong.Create new?", fw::Buttons::YesNo, fw::Icon::Question) !=
            fw::Answer::Yes) {
            fw::message("Copy configuration file from another folder\nor repeate call and create new configuration");
            return;
        }
        rec = OcConfigRecord{};
        if (!writeOcConfig(ctx_.WorkDir, *rec)) return;
    }
    fw::FileDialogRequest desc;
    desc.defaultExt = "oc";
    desc.filter = "O-C files (*.oc)|*.oc|All files (*.*)|*.*||";
    desc.promptCreate = true;
    const std::optional<std::string> path = fw::fileDialogs().ask(desc);
    if (!path) return;
    ctx_.OcFilePath = *path;
    if (!createIfMissing(*path)) return;
    // The window's data type and header: those of the configuration.
    WindowRequest request;
    request.taskCode = kTaskOcInput;
    request.observationType = rec->code;
    request.header = ocHeaderText(rec->code);
    restoreWorkDir();
    ctx_.EphemerisMode = false;
    openIn("OC", ctx_.OcFilePath, std::move(request));
}

namespace {
// The active O-C input window; null (after the message) when the active
// window is not one.
COCView* activeOcView(fw::MainFrame* mf) {
    fw::ChildFrame* f = mf != nullptr ? mf->activeChildFrame() : nullptr;
    auto* v = f != nullptr ? dynamic_cast<COCView*>(f->view()) : nullptr;
    if (v == nullptr) fw::message("Fail:No Activate View");
    return v;
}
}  // namespace

void TaskApp::OnOcCalculate() {
    if (!setPanes(kPanesA)) return;
    WaitCursor wait;
    restoreWorkDir();
    COCView* view = activeOcView(mainFrame());
    if (view == nullptr) return;
    // The window's own data type, whatever another window set since.
    const int code = view->typeCode(), plane = view->mainPlane();
    const auto* doc = dynamic_cast<fw::LineDocument*>(view->document());
    if (doc == nullptr || doc->lines.empty()) {
        fw::message(kEmptyInput);
        return;
    }
    RunCounters run;
    run.first = 1;
    run.last = 0;
    BatchCheck batch;
    const int written = checkAndWriteInput(ctx_.WorkDir + std::string(files::kOcInput), 3, plane, plane, batch);
    if (written < 0) return;
    run.last = written;
    // The window's own task record, accuracy and orbit, whatever another
    // window chose since.
    OcChoices& choices = view->choices();
    if (choices.taskRecord.size() != 1418) choices.taskRecord = LoadOrbitTaskRecord(ctx_.WorkDir);
    if (!fw::write_file_or_warn(ctx_.WorkDir + std::string(files::kOcTask), choices.taskRecord)) return;
    if (!createEmpty(ctx_.WorkDir + std::string(files::kOcResult))) return;
    run.status = 0;
    OcAccuracySettings& acc = choices.accuracy;
    // An introduced orbit has no nodes: elliptic motion.
    OcRunSetup setup{code, choices.orbitIntroduced && acc.runModel == 1 ? 0 : acc.runModel, acc.perturbers, acc.relSun};
    if (choices.orbitIntroduced && acc.runModel == 1) acc.model = acc.runModel = 0;
    // The result's header: the window's own, the accuracy of this run in
    // place of the window's accuracy and orbit (never the title of a
    // separation made since).
    std::string header = view->headerText();
    const std::size_t at = header.find("Accuracy");
    if (at != std::string::npos && at > 0) header.erase(at);
    header += ocAccuracyText(acc);
    // The typed orbit the run reads, for its result's head (the input window
    // may be closed while the run goes on).
    std::vector<std::string> orbitLines = typedOrbitLines(ctx_.WorkDir, choices.taskRecord, false, ctx_.CometMode, 69);
    // From here on the work files belong to this run.
    ++ctx_.OcRunSerial;
    noteLibraryTaskRun(ctx_);
    if (!runWithProgress(1, run.last, run.first, 10, [&] {
            lib_.O_C(setup.code, setup.model, setup.perturbers.data(), setup.relSun, run.status, run.first, run.last,
                     ProgressStep);
        })) {
        fw::message("A calculation is in progress.");
        return;
    }
    // The window keeps its run: its counters, settings and serial, and its
    // head, what the run wrote, the orbit typed for it and the lines it
    // left out.
    WindowRequest request;
    request.taskCode = kTaskOcResult + plane;
    request.observationType = code;
    request.fromRun = true;
    request.counters = run;
    request.ocSetup = setup;
    request.serial = ctx_.OcRunSerial;
    request.head =
        ResultHead{readOcHeader(ctx_.WorkDir + std::string(files::kOcHeader)), std::move(orbitLines), batch.summary()};
    request.header = std::move(header);
    reportSkippedLines(batch, request);
    openIn("OCRes", ctx_.WorkDir + std::string(files::kOcResult), std::move(request));
}

void TaskApp::OnOcSeparate() {
    if (!setPanes(kPanesA)) return;
    std::optional<OcConfigRecord> rec = readOcConfig(ctx_.WorkDir);
    if (!rec) {
        fw::message("Error reading configuration file");
        return;
    }
    SeparationChoice start;
    start.separation = rec->separation;
    start.oneObservatory = rec->oneObservatory;
    start.limits = rec->limitsOn;
    start.code = rec->observatory;
    start.lower = rec->lowerLimit;
    start.upper = rec->upperLimit;
    const std::optional<SeparationChoice> sep = dialogs().separation(start, ctx_, lib_);
    if (!sep) return;
    const int observatory = IsBlankText(sep->code) ? -1 : sep->observatory;
    // A limit that stands for none is neither passed on nor shown.
    const bool upperMissing = IsBlankText(sep->upper) || SeparationModel::isNoUpperLimit(sep->upper);
    const bool lowerMissing = IsBlankText(sep->lower) || SeparationModel::isNoLowerLimit(sep->lower);
    const double upper = upperMissing ? 1.0e26 : text_value(sep->upper);
    const double lower = lowerMissing ? -1.0 : text_value(sep->lower);
    // Nothing separated: a stopped run can still be continued.
    if (sep->separation == 0) return;
    rec->separation = sep->separation;
    rec->oneObservatory = sep->oneObservatory;
    rec->lowerLimitOn = rec->limitsOn = sep->limits;
    // A text longer than its field keeps its first characters.
    rec->observatory = leftField(sep->code, 3);
    rec->lowerLimit = leftField(sep->lower, 9);
    rec->upperLimit = leftField(sep->upper, 9);
    if (!writeOcConfig(ctx_.WorkDir, *rec)) return;

    WaitCursor wait;
    restoreWorkDir();
    // The selection works on the records of the run the window shows. The
    // work file holds them while no later run has replaced it; a window of
    // an earlier run puts its records back first, after which no stopped
    // run can be continued from files that are no longer its own. A
    // selection window never writes: it selects from the run's file.
    fw::ChildFrame* f = mainFrame() != nullptr ? mainFrame()->activeChildFrame() : nullptr;
    auto* source = f != nullptr ? dynamic_cast<COCResView*>(f->view()) : nullptr;
    if (source != nullptr && !source->fromRun()) source = nullptr;
    const auto* sourceFrame = source != nullptr ? dynamic_cast<const TaskChildFrame*>(f) : nullptr;
    const int sourceTask = sourceFrame != nullptr ? sourceFrame->taskCode() : kTaskOcResult + 1;
    const int sourceType = source != nullptr ? source->run().setup.code : 111;
    // The selection describes the run it selects from: that window's head.
    ResultHead head = source != nullptr
                          ? source->resultHead()
                          : ResultHead{readOcHeader(ctx_.WorkDir + std::string(files::kOcHeader)), {}, {}};
    if (source != nullptr && source->run().serial != ctx_.OcRunSerial && f->document() != nullptr) {
        const auto* d = dynamic_cast<const fw::LineDocument*>(f->document());
        const auto fixed = [](const std::vector<std::string>& texts) {
            std::string out;
            for (const std::string& l : texts) out += zelvomat::io::pad(l, 70);
            return out;
        };
        if (!fw::write_file_or_warn(ctx_.WorkDir + std::string(files::kOcResult), fixed(d->lines))) return;
        if (head.records && !fw::write_file_or_warn(ctx_.WorkDir + std::string(files::kOcHeader), fixed(*head.records)))
            return;
        ++ctx_.OcRunSerial;
    }
    if (!createEmpty(ctx_.WorkDir + std::string(files::kOcSelection))) return;
    int count = 0;
    {
        fw::BusyGuard busy;
        if (!busy.acquired()) return;
        lib_.Separate(lower, upper, observatory, count);
    }
    // A refused run file has been reported with its reason: it is not a
    // selection that nothing met.
    if (!lib_.lastError().empty()) return;
    if (count == 0) {
        fw::message("No string meets the requirements");
        return;
    }
    // The selection window: the format of the run it selects from, the
    // conditions as its title, and that run's head.
    WindowRequest request;
    request.taskCode = source != nullptr ? sourceTask : kTaskOcResult + (rec->code / 10) % 10;
    request.observationType = source != nullptr ? sourceType : rec->code;
    std::string& title = request.selectionTitle = "  ";
    if (sep->oneObservatory != 0 && observatory != -1) title += "Observatory number " + sep->code;
    if (sep->limits != 0) {
        if (!lowerMissing) title += "  abs(O-C)>=" + sep->lower;
        if (!upperMissing) title += "  abs(O-C)<=" + sep->upper;
    }
    if (head.records) {
        const std::string first = head.records->empty() ? std::string() : head.records->front();
        request.header = first.substr(0, 68) + "\r\n" + title;
    } else {
        fw::message("Warning: head file not found");
    }
    request.head = std::move(head);
    openIn("OCRes", ctx_.WorkDir + std::string(files::kOcSelection), std::move(request));
}

}  // namespace zelvo
