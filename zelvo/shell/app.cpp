/*
 * Builds the main program. The constructor ties the ephemeris windows, the resource sets and the
 * menu commands to their handlers, and marks the commands that call the library. initInstance
 * registers the document templates, runs the start-up check, then creates the main window and the
 * progress dialog. onIdle puts the main toolbar back when no active view brings its own.
 * registerTemplates chooses a document factory and a view factory for each template from its name,
 * and every frame is a TaskChildFrame made from the request it opens with. The destructor detaches
 * the progress dialog from fw::progress() before the windows go.
 */
#include "zelvo/shell/app.h"

#include <QApplication>
#include <QToolBar>

#include "framework/document.h"
#include "framework/help.h"
#include "framework/ids.h"
#include "framework/linelist.h"
#include "framework/messages.h"
#include "framework/printing.h"
#include "framework/progress.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/commands.h"
#include "zelvo/app/dialogs.h"
#include "zelvo/app/icons.h"
#include "zelvo/app/progressdlg.h"
#include "zelvo/app/tables.h"
#include "zelvo/ephemeris/ephresult.h"
#include "zelvo/ephemeris/ephwindows.h"
#include "zelvo/graphics/elplotwindows.h"
#include "zelvo/graphics/elwindows.h"
#include "zelvo/graphics/orbitview.h"
#include "zelvo/graphics/trackview.h"
#include "zelvo/observations/idwindows.h"
#include "zelvo/observations/linedoc.h"
#include "zelvo/observations/lineview.h"
#include "zelvo/observations/ocwindows.h"
#include "zelvo/observations/platedata.h"
#include "zelvo/observations/platelist.h"
#include "zelvo/observations/plateplot.h"
#include "zelvo/shell/mainmenus.h"
#include "zelvo/shell/startup.h"

namespace zelvo {

using F = FrameClass;

// The order here is the order of registration. frameClass is stored as an int and cast back to
// FrameClass in registerTemplates. Some templates share a file type id: the two plate lists, and
// Observ1, Elements, Histogram and Distribution.
const TemplateInfo kTemplates[15] = {
    {129, "Observ1", "Observ2", "Observatory Files (*.obs)", ".obs", "Zelvo.Document", "Zelvo Document",
     int(F::CChildFrame)},
    {147, "Eph", "Eph2", "Ephemerides files (*.eph)", ".eph", "Eph.Document", "Eph Document", int(F::CChildFrm7)},
    {146, "UltPla", "UltPla2", "Plate files (*.plt)", ".plt", "UltPlate.Document", "Plate Document",
     int(F::CChildFrm6)},
    {145, "PlaLi", "PlaLi2", "", "", "PlateList.Document", "PlateList Document", int(F::CChildFrame)},
    {110, "PlaLT", "PlaLT2", "", "", "PlateList.Document", "PlateList Document", int(F::CChildFrm3)},
    {148, "Pict", "Pict2", "", "", "Picture.Document", "Picture Document", int(F::CChildFrame)},
    {151, "Orb", "Orb2", "", "", "Orbit.Document", "Orbit Document", int(F::CChildFrame)},
    {158, "Trace", "Trace2", "", "", "Trace.Document", "Trace Document", int(F::CChildFrame)},
    {167, "OC", "OC", "O-C files (*.oc)", ".oc", "OC.Document", "O-C Document", int(F::CChildOC)},
    {165, "OCRes", "OCRes", "OCRes Files(*.oc2)", ".oc2", "OCRes.Document", "OCRes Document", int(F::CChildFrm2)},
    {168, "Indent", "Indent", "Identification files (*.idn)", ".idn", "Indent.Document", "Indent Document",
     int(F::CChildFrm4)},
    {164, "IndRes", "IndRes", "Identification result files(*.id*)", ".idn", "IndRes.Document", "IndRes Document",
     int(F::CChildFrm5)},
    {104, "Elements", "Elements", "", "", "Zelvo.Document", "Zelvo Document", int(F::CChildFrame)},
    {112, "Histogram", "Histogram", "", "", "Zelvo.Document", "Zelvo Document", int(F::CChildFrame)},
    {115, "Distribution", "Distribution", "", "", "Zelvo.Document", "Zelvo Document", int(F::CChildFrame)},
};

// The string starts with a newline, so its first field is empty and docName is the second. Example
// for OCRes: "\nOCRes\nOCRes\nOCRes Files(*.oc2)\n.oc2\nOCRes.Document\nOCRes Document".
std::string documentString(const TemplateInfo& t) {
    return std::string("\n") + t.docName + "\n" + t.fileNewName + "\n" + t.filterName + "\n" + t.filterExt + "\n" +
           t.fileTypeId + "\n" + t.fileTypeName;
}

TaskApp::TaskApp(Library& lib, std::string programDir)
    : lib_(lib), ephWindows_(std::make_unique<ProgramEphemerisWindows>(ctx_, lib)) {
    ctx_.ProgramDir = std::move(programDir);
    // The program's own ephemeris windows serve as both the orbit input launcher and the
    // observatory search launcher until the setters replace them.
    orbitInput_ = ephWindows_.get();
    observatorySearch_ = ephWindows_.get();
    // Closing an ephemeris result window while the task is current brings
    // the set-up back.
    setEphemerisReopenHandler(ctx_, [this] { OnTasksEphemerides(); });
    qtDialogs_.setLibrary(&lib_);
    addMainResources(resources());
    addEphemerisResources(resources());
    addOcResources(resources());
    addIdResources(resources());
    addPlateResources(resources());
    // File|Print Setup: the one printer's paper and orientation for every
    // later print.
    onCommandId(fw::ids::kFilePrintSetup, [] { fw::printSetup(); });
    addElementsResources(resources());
    addOrbitResources(resources());
    addPlotResources(resources());
    // Closing an element list while the task is current brings the query
    // back.
    elements::elementState(ctx_).reopen = [this] { OnTasksElements(); };
    onCommandId(fw::ids::kAppAbout, [this] { OnAppAbout(); });
    onCommandId(cmd::kHelpHelp, [this] { OnHelpHelp(); });
    // The track and orbit windows come with their own set-up dialogs and
    // views.
    onCommandId(cmd::kTasksElements, [this] { OnTasksElements(); });
    addTraceResources(resources());
    onCommandId(cmd::kTasksTracks, [this] { OnTasksTracks(); });
    onCommandId(cmd::kTasksOrbits, [this] { OnTasksOrbits(); });
    onCommandId(cmd::kObservatoriesCalculate, [this] { OnObservatoriesCalculate(); });

    onCommandId(cmd::kTasksEphemerides, [this] { OnTasksEphemerides(); });
    onCommandId(cmd::kTasksOc, [this] { OnTasksOc(); });
    onCommandId(cmd::kOcCalculate, [this] { OnOcCalculate(); });
    onCommandId(cmd::kOcSeparate, [this] { OnOcSeparate(); });
    onCommandId(cmd::kTasksIdentifications, [this] { OnTasksIdentifications(); });
    onCommandId(cmd::kIdentificationIdentify, [this] { OnIdentificationIdentify(); });
    onCommandId(cmd::kTasksPlates, [this] { OnTasksPlates(); });
    onCommandId(cmd::kPlateObjectList, [this] { OnPlateObjectList(); });
    onCommandId(cmd::kPlatePlot, [this] { OnPlatePlot(); });
    onCommandId(cmd::kResultPlatePlot, [this] { OnResultPlatePlot(); });
    onCommandId(cmd::kPlotObjectList, [this] { OnPlotObjectList(); });
    onCommandId(cmd::kTasksObservatories, [this] { OnTasksObservatories(); });
    onCommandId(cmd::kObservatoriesSelect, [this] { OnObservatoriesSelect(); });

    // Commands that call the library are refused while a run is in
    // progress (the progress callback lets other commands run).
    for (int id :
         {cmd::kTasksElements, cmd::kTasksEphemerides, cmd::kTasksTracks, cmd::kTasksOrbits, cmd::kTasksObservatories,
          cmd::kObservatoriesSelect, cmd::kObservatoriesCalculate, cmd::kOcCalculate, cmd::kOcSeparate,
          cmd::kIdentificationIdentify, cmd::kPlateObjectList, cmd::kPlatePlot, cmd::kEphContinue})
        addLibraryCommand(id);
}

// A null argument restores the program's launcher, so orbitInput_ is never null once the object is
// constructed.
void TaskApp::setOrbitInputLauncher(OrbitInputLauncher* l) { orbitInput_ = l != nullptr ? l : ephWindows_.get(); }

void TaskApp::setObservatorySearchLauncher(ObservatorySearchLauncher* l) {
    observatorySearch_ = l != nullptr ? l : ephWindows_.get();
}

TaskApp::~TaskApp() {
    // The global progress object is detached only if it still points at this dialog, so a window
    // set elsewhere is left in place. The dialog is freed before the main frame.
    if (fw::progress().window() == progressDlg_.get()) fw::progress().setWindow(nullptr);
    progressDlg_.reset();
    // The windows go while the program-wide values they use are still there.
    destroyMainFrame();
}

void TaskApp::registerTemplates() {
    using Request = fw::OpenRequest;
    // Every template gets the same kind of frame factory; only the document and view factories
    // depend on docName. Each branch ends with continue, so a name matches at most one branch, and
    // names without a branch get the plain line list below.
    for (const TemplateInfo& t : kTemplates) {
        const auto frameClass = static_cast<FrameClass>(t.frameClass);
        // Every window's frame takes its caption lines and header from the
        // request it is opened with.
        const auto frame = [this, frameClass](const Request& r) {
            return new TaskChildFrame(frameClass, lib_, window_request(r));
        };
        const auto add = [&](fw::DocTemplate::DocumentFactory doc, fw::DocTemplate::ViewFactory view) {
            addDocTemplate(
                std::make_unique<fw::DocTemplate>(t.id, documentString(t), std::move(doc), frame, std::move(view)));
        };
        // name views t.docName, a string literal in kTemplates, so the lambdas can capture it by
        // value and it stays valid for the program's lifetime.
        const std::string_view name(t.docName);
        if (name == "Eph") {
            add([](const Request& r) { return makeEphemerisDocument(window_request(r)); },
                [this](const Request& r) { return makeEphemerisView(ctx_, lib_, window_request(r)); });
            continue;
        }
        if (name == "OC" || name == "Indent" || name == "Observ1" || name == "UltPla") {
            add([this, name](const Request& r) { return makeLineDocument(name, window_request(r)); },
                [this, name](const Request& r) { return makeLineView(name, window_request(r)); });
            continue;
        }
        if (name == "IndRes") {
            add([](const Request&) { return std::make_unique<CIndentResultDoc>(); },
                [this](const Request& r) {
                    return std::make_unique<CIndentResultView>(ctx_, lib_, window_request(r));
                });
            continue;
        }
        if (name == "PlaLT") {
            // The plate object list: the records of a search's run.
            add([](const Request& r) { return std::make_unique<CPlateResultDoc>(window_request(r).plate); },
                [this](const Request&) { return std::make_unique<CPlateResultView>(ctx_); });
            continue;
        }
        if (name == "OCRes") {
            add([](const Request&) { return std::make_unique<COCResDoc>(); },
                [this](const Request& r) { return std::make_unique<COCResView>(ctx_, lib_, window_request(r)); });
            continue;
        }
        if (name == "Pict" || name == "PlaLi") {
            // The plate's objects: the plot and the object report, each of
            // the search's run it is opened on.
            const bool plot = name == "Pict";
            // Both templates make a CPlateListDoc on the request's plate; the captured plot flag
            // picks the view.
            add([](const Request& r) { return std::make_unique<CPlateListDoc>(window_request(r).plate); },
                [this, plot](const Request&) -> std::unique_ptr<fw::View> {
                    if (plot) return std::make_unique<CPlatePict>(ctx_, lib_);
                    return std::make_unique<CPlateListView>(ctx_);
                });
            continue;
        }
        if (name == "Elements") {
            add([this](const Request&) { return makeElementsDocument(ctx_); },
                [this](const Request&) { return makeElementsView(ctx_, lib_); });
            continue;
        }
        if (name == "Orb") {
            add([](const Request&) { return makeOrbitDocument(); },
                [this](const Request&) { return makeOrbitView(ctx_, lib_); });
            continue;
        }
        // Histogram and Distribution use the same kind of document as the Elements list; only the
        // view differs by name.
        if (name == "Histogram" || name == "Distribution") {
            add([this](const Request&) { return makeElementsDocument(ctx_); },
                [this, name](const Request&) {
                    return name == "Histogram" ? makeHistogramView(ctx_) : makeDistributionView(ctx_);
                });
            continue;
        }
        if (name == "Trace") {
            add([](const Request&) { return makeTraceDocument(); },
                [this](const Request&) { return makeTraceView(ctx_, lib_); });
            continue;
        }
        // The task documents and views of each template take the place of
        // these line lists as the tasks are added.
        add([](const Request&) { return std::make_unique<fw::LineDocument>(); },
            [](const Request&) { return std::make_unique<fw::LineListView>(); });
    }
}

std::unique_ptr<fw::Document> TaskApp::makeLineDocument(std::string_view docName, const WindowRequest& r) {
    // The observation document's number is the tens digit of observationType, held to the range 1
    // to 3. Example: 27 gives 2; 45 gives 4, clamped to 3; 5 gives 0, raised to 1.
    if (docName == "OC")
        return std::make_unique<LineListDocument>(LineDocKind::Observations,
                                                  std::clamp((r.observationType / 10) % 10, 1, 3), ctx_);
    if (docName == "Indent") return std::make_unique<LineListDocument>(LineDocKind::Identifications, 10, ctx_);
    if (docName == "UltPla") return std::make_unique<LineListDocument>(LineDocKind::Plates, 100, ctx_);
    // Every name other than OC, Indent and UltPla reaches this line and gets an observatories
    // document. The flag passed is the opposite of observatorySelection.
    return std::make_unique<LineListDocument>(LineDocKind::Observatories, 200, ctx_, !r.observatorySelection,
                                              r.selectionText);
}

std::unique_ptr<fw::View> TaskApp::makeLineView(std::string_view docName, const WindowRequest& r) {
    if (docName == "OC") {
        // Every new O-C window starts with the catalogue orbit, nodes, every
        // perturbing body, no relativistic term and the task record of the
        // working directory; the older windows keep theirs.
        OcChoices choices;
        choices.taskRecord = LoadOrbitTaskRecord(ctx_.WorkDir);
        // The choices are built fresh for each window, so the task record is read from the working
        // directory at the moment the window opens.
        return std::make_unique<COCView>(ctx_, lib_, dialogs(), std::move(choices), r);
    }
    if (docName == "Indent") return std::make_unique<CIndentView>(ctx_, lib_, dialogs(), IndentMode::Identification);
    if (docName == "UltPla") return std::make_unique<CUltPlateView>(ctx_, lib_, dialogs());
    // The remaining name gets the identification view, in selection mode or list mode according to
    // the request.
    return std::make_unique<CIndentView>(
        ctx_, lib_, dialogs(), r.observatorySelection ? IndentMode::ObservatorySelection : IndentMode::ObservatoryList,
        r.selectionText);
}

bool TaskApp::initInstance() {
    // Every window and box of the program carries the program's icon.
    QApplication::setWindowIcon(program_icon());
    // Templates are registered before the start-up check. A failed check returns false before any
    // window exists.
    registerTemplates();
    if (!runStartupCheck(ctx_, lib_, ctx_.ProgramDir)) return false;
    auto frame = std::make_unique<MainFrame>(*this, ctx_);
    // If the frame fails to load, start-up ends and the unique_ptr frees the frame.
    if (!frame->loadFrame(cmd::kMainFrame)) return false;
    frame->setAppTitle(QString::fromStdString(ctx_.AppTitle));
    frame->resize(1024, 720);
    setMainFrame(std::move(frame));
    // The progress dialog takes the main frame as its parent, so it is made after setMainFrame and
    // only then attached to fw::progress(). The help book is set before any dialog opens.
    progressDlg_ = std::make_unique<CCalcProgressDlg>(mainFrame());
    fw::progress().setWindow(progressDlg_.get());
    fw::Dialog::setHelpBook(AppDirectory(ctx_) + HelpFileName(ctx_));
    mainFrame()->showMaximized();
    // The splash screen is shown over the main window, which is already maximised.
    SplashScreen::ShowSplashScreen(mainFrame());
    return true;
}

bool TaskApp::onIdle(int count) {
    MainFrame* mf = frame();
    // With no document window active, or one without a toolbar of its own
    // (a list, a histogram, a distribution), a plot's toolbar gives way to
    // the main one, hidden.
    const fw::ChildFrame* active = mf != nullptr ? mf->activeChildFrame() : nullptr;
    // A view has a toolbar of its own when its toolBarId is nonzero.
    const bool ownToolBar = active != nullptr && active->view() != nullptr && active->view()->toolBarId() != 0;
    // The main toolbar is reloaded when the recorded id, the frame's loaded resource, or its
    // visibility differs from "main toolbar, hidden". Once all three match, later idle calls skip
    // this block.
    if (mf != nullptr && !ownToolBar &&
        (ctx_.CurrentToolbarId != cmd::kMainFrame || mf->toolBarResource() != cmd::kMainFrame ||
         !mf->toolBar()->isHidden())) {
        mf->toolBar()->hide();
        // If loading fails, the function returns true at once: the base idle handling is skipped
        // and CurrentToolbarId keeps its old value, so the condition holds again on the next idle
        // call.
        if (!mf->loadToolBar(cmd::kMainFrame)) return true;
        mf->update();
        ctx_.CurrentToolbarId = cmd::kMainFrame;
    }
    return fw::Application::onIdle(count);
}

void TaskApp::OnTasksTracks() {
    // Ignored while the library is busy. Otherwise the main toolbar is shown and an empty Trace
    // document opens with a default request.
    if (fw::library_busy()) return;
    if (MainFrame* mf = frame()) mf->toolBar()->show();
    openIn("Trace", {});
}

void TaskApp::OnHelpHelp() { fw::show_help(AppDirectory(ctx_) + HelpFileName(ctx_)); }

void TaskApp::OnAppAbout() {
    CAboutDlg dlg(mainFrame());
    dlg.doModal();
}

}  // namespace zelvo
