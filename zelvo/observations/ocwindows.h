// The O-C task's windows: the input window over an observation file (the
// line editor of the O-C lines with the data type, the calculation accuracy
// and the orbit of the task), and the result window over the residual
// records that the library writes ("result.oc4" after a run, "result.oc5"
// after a separation), with its text export, printing and the continuation
// of a stopped run.
//
// Each window keeps what decides its behaviour: the input window its data
// type (the record format, captions and check of its lines), a result
// window the run that made it (its counters, settings and whether it was
// stopped), its kind (run or selection), its format key and its level of the
// row-count stack. Commands given in another window never change them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "framework/document.h"
#include "framework/linelist.h"
#include "framework/printing.h"
#include "framework/resources.h"
#include "zelvo/app/childframes.h"
#include "zelvo/app/context.h"
#include "zelvo/app/library.h"
#include "zelvo/app/listprint.h"
#include "zelvo/app/taskdialogs.h"
#include "zelvo/observations/lineview.h"
#include "zelvo/observations/ocdialogs.h"
#include "zelvo/observations/resultview.h"

namespace zelvo {

// Command ids of the O-C windows.
namespace cmd {
inline constexpr int kOcAccuracy = 40035;      // "Calculation accuracy"
inline constexpr int kOcDataType = 40015;      // "Data &type"
inline constexpr int kOcOrbit = 40036;         // "&Orbit parameters"
inline constexpr int kOcContinue = 40006;      // "&Continue calculate"
inline constexpr int kOcPrintPreview = 40034;  // "Print preview" of the result window
inline constexpr int kOcInputMenu = 167;
inline constexpr int kOcResultMenu = 165;
}  // namespace cmd

// The description of the O-C input window: headerText cut before an
// "Accuracy" after its first character, the accuracy of the model (relSun
// mark when withRelSun), then the orbit: "  Orbit: from data base of the
// package " or the introduced orbit (a list file's name, trailing blanks
// off, longer than 20 characters as "..." and its last 20).
std::string ocStatusText(const std::string& headerText, int model, const OcAccuracySettings& accuracy, bool withRelSun,
                         bool orbitIntroduced, bool orbitAsElements, bool singleOrbit,
                         const std::string& orbitListFile);

// ---- Input window ---------------------------------------------------------------------

class COCView final : public LineEditorView {
public:
    // choices: the window's own, made by the template; the data type and
    // the header come with the request of the task that opens the window.
    COCView(AppContext& ctx, Library& lib, TaskDialogs& dialogs, OcChoices choices, const WindowRequest& request);

    void onInitialUpdate() override;
    // The window's data type P C E and its main-plane digit.
    int typeCode() const { return typeCode_; }
    int mainPlane() const { return (typeCode_ / 10) % 10; }
    // The window's accuracy, orbit and task record, which its Calculate O-C
    // uses, and the text of its header bar.
    OcChoices& choices() { return choices_; }
    const std::string& headerText() const { return headerText_; }

    void onDataType();
    void onAccuracy();
    void onOrbitParameters();
    // Rebuilds the header text and shows it in the header bar (withRelSun
    // after the accuracy and orbit dialogs).
    void updateStatusText(bool withRelSun);

private:
    void showCaptions();
    void showHeader();
    int typeCode_;
    OcChoices choices_;
    std::string headerText_;
};

// ---- Result window --------------------------------------------------------------------

// The residual records of a file of recordLength-byte records, from record
// skip + 1 on (each up to its first zero byte); a partial record at the end
// is dropped. Nothing when the file cannot be opened, or when the whole
// file is larger than a result window takes (result_file_limit: refused
// before it is read); error then holds why ("Cannot read the file ...").
std::optional<std::vector<std::string>> readOcRecords(const std::string& path, int recordLength, std::size_t skip = 0,
                                                      std::string* error = nullptr);

// After a continued run: the records of the result file past the held
// lines, appended to lines until they number |status| (the run's count).
// A file that cannot be read, or that has grown past what the window
// takes, adds nothing and is named in a message.
void appendContinuedRecords(std::vector<std::string>& lines, const std::string& path, int recordLength, int status);

// The file a result or list is saved as, asked with the overwrite question;
// nothing on Cancel.
std::optional<std::string> askSavePath(const char* ext, const char* filter);

// Writes text into path through a file beside it; false (after the message)
// when it cannot be written.
bool saveTextFile(const std::string& path, const std::string& text);

// The File menu of the line windows: Save As, Print, Print Preview and
// Print Setup.
fw::MenuItem lineWindowFileMenu();

// "omc.hat": its 70-byte records (up to 7: the run's description, the
// perturbers it used, five lines of column headings; an older run's file
// has 6, without the perturbers); nothing when it cannot be opened.
std::optional<std::vector<std::string>> readOcHeader(const std::string& path);

// The head lines of an O-C result's export or page (its records those of
// "omc.hat"), in order: record 1 (its first recordChars characters), the
// orbit's lines, the skipped count, the title, records 2-6 or 2-7 (their
// first recordChars; blank where the file has fewer); without the records only
// the orbit's lines and the skipped count.
std::vector<std::string> ocHeadLines(const ResultHead& head, const std::string& title, std::size_t recordChars);

// The perturbers line of an O-C result's head (record 2 of a run's seven,
// without its trailing blanks); empty for a head of six records, an older
// run's, and without a head.
std::string ocHeadPerturbers(const ResultHead& head);

// The text export: "                       O-C RESULT", the head lines
// (records cut to 69 characters), then every line in full; CR LF after each.
std::string ocExportText(const ResultHead& head, const std::string& title, const std::vector<std::string>& lines);

// A printed page with n head lines (7 with the whole head: the title and the
// six records): h = H / (P + 4 + max(n, 7)), m = W / 85 when at least 28,
// else 0; head line j at x = 4m, y = (j + 1) h (the title without its
// leading blanks; the records of "omc.hat" keep theirs, so that the column
// captions stand over their columns); the lines (lineChars characters) at
// y = l h + trunc(2.1 h) + n h; the page number at (W/2 - 3m, H - 2h).
PrintPage layoutOcResultPage(int page, int pageWidth, int pageHeight, int linesPerPage, const ResultHead& head,
                             const std::string& title, const std::vector<std::string>& lines, int lineChars);

// The records of an O-C result, read with key 4 (70 bytes); never written
// back.
class COCResDoc final : public RunResultDoc {
public:
    COCResDoc() : RunResultDoc(4) {}
};

// What an O-C run left for its result window.
struct OcRunState {
    RunCounters counters;
    OcRunSetup setup;
    int serial = -1;  // the count of O-C runs (OcRunSerial) when it was made
};

class COCResView final : public RunResultView, public HeadCaption {
public:
    // Made for its request: the task code (its format key; else the main
    // plane of the data type), a run's result or a selection, for a run its
    // counters, settings and serial, for a selection its second title line
    // (a run's is blank), and the head of the run (for a selection, of the
    // run it selects from); without a head, the records of "omc.hat" as
    // they stand when the window opens.
    COCResView(AppContext& ctx, Library& lib, const WindowRequest& request = {});
    ~COCResView() override;

    void onInitialUpdate() override;
    // The perturbers its run used (ocHeadPerturbers), above the column
    // captions.
    std::string headCaption() const override { return ocHeadPerturbers(head_); }

    int formatKey() const { return key_; }
    bool fromRun() const { return fromRun_; }
    int rowCountLevel() const { return level_; }
    const OcRunState& run() const { return run_; }
    bool interrupted() const override { return fromRun_ && run_.counters.status < 0; }
    const std::string& title() const { return title_; }
    // Whether Continue may run; with report, the reason it may not is shown.
    bool continueAllowed(bool report) const;

    void OnContinue() override;
    void OnFileSaveAs() override;

    void onBeginPrinting(fw::PrintInfo& info) override;
    void onPrint(QPainter& painter, const fw::PrintInfo& info) override;
    PrintPage layoutPage(const fw::PrintInfo& info) const;

private:
    void storeRowCount();

    int key_;
    bool fromRun_;
    std::string title_;
    OcRunState run_;
    int level_;
};

// The menus of the O-C windows (resources 167 and 165).
void addOcResources(fw::ResourceTables& r);

}  // namespace zelvo
