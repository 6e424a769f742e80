// The identification's windows and the observatory list.
//
// CIndentView is the line editor of two windows: the identification input
// (observation lines that Identify compares with the catalogue) and the
// observatory list (79-byte records, edited one at a time and checked by the
// library's cnto against their row) or a selection of it. Which of them a
// window is, and whether its list may be edited, is fixed when the window is
// created and kept by the window.
//
// CIndentResultView shows the result lines of an identification run
// ("result.id4"), exports them (*.idr), prints them and continues a stopped
// run. The window keeps the run that made it: its counters, its tolerances,
// its head and the serial of the run, so a later identification, another
// window's closing or a program-wide value never changes what it continues,
// saves or prints.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document.h"
#include "framework/linelist.h"
#include "framework/printing.h"
#include "framework/resources.h"
#include "zelvo/app/context.h"
#include "zelvo/app/library.h"
#include "zelvo/app/listprint.h"
#include "zelvo/app/taskdialogs.h"
#include "zelvo/observations/lineview.h"
#include "zelvo/observations/resultview.h"

namespace zelvo {

namespace cmd {
inline constexpr int kIdContinue = 40012;      // "&Continuation" of the identification result
inline constexpr int kIdPrintPreview = 40034;  // print preview of the result window
inline constexpr int kIdInputMenu = 168;
inline constexpr int kIdResultMenu = 164;
inline constexpr int kObservatoryMenu = 129;
}  // namespace cmd

// ---- Identification and observatory lists ---------------------------------------------

enum class IndentMode {
    Identification,        // "Indent": identification lines
    ObservatoryList,       // "Observ1": the whole list file, editable
    ObservatorySelection,  // "Observ1": a selection, read-only
};

// The *.obs export of an observatory window: the selection's description
// when a selection is shown, an empty line, the head (the first 80
// characters of each record given), then every record up to its last CR or
// LF; CR LF after each line.
std::string observatoryExportText(const std::string& selectionText, bool selection,
                                  const std::optional<std::vector<std::string>>& head,
                                  const std::vector<std::string>& records);

// Observatories|Select over the lines of an open list window, as edited and
// not yet saved: the library's own choice (zelvomat::select_observatory_records,
// by code for mode 1, by name fragment for mode 2), which it makes from the
// saved list too, with a malformed code choosing nothing. The selected lines
// as the records of the selection file "result.ob4".
struct ObservatorySelection {
    std::string records;
    int found = 0;
};
ObservatorySelection selectObservatoryLines(const std::vector<std::string>& lines, int mode, std::string_view text);

class CIndentView final : public LineEditorView {
public:
    // mode: the identification input, or the window of template "Observ1"
    // (the whole list, or a selection when Observatories|Select opens it).
    // selectionText: the title of an observatory selection.
    CIndentView(AppContext& ctx, Library& lib, TaskDialogs& dialogs, IndentMode mode, std::string selectionText = {});
    ~CIndentView() override;

    void onInitialUpdate() override;

    IndentMode mode() const { return mode_; }
    bool observatoryMode() const { return mode_ != IndentMode::Identification; }
    // Whether this window's lines may be edited.
    bool editable() const { return mode_ != IndentMode::ObservatorySelection; }
    int rowCountLevel() const { return level_; }

    void OnFileSaveAs();

protected:
    std::string printPrefix() const override;

private:
    IndentMode mode_;
    int level_ = -1;
    std::string selectionText_;
};

// ---- Identification result ------------------------------------------------------------

// The result records of an identification (82 bytes each, up to a first
// zero byte), read with key 10; never written back.
class CIndentResultDoc final : public RunResultDoc {
public:
    CIndentResultDoc() : RunResultDoc(10) {}
};

// The head of the identification run that has just ended: the records of
// "ide.hat" in workDir as they stand (up to 7; none when it cannot be read)
// and skipped, the count of the lines the run left out.
ResultHead idRunHead(const std::string& workDir, std::string skipped);

// The head lines of an identification result's export or page: the first
// 80 characters of each record of "ide.hat" (none without them), then the
// count of the lines the run left out ("Skipped lines: N"; nothing for
// none).
std::vector<std::string> idHeadLines(const ResultHead& head);

// The *.idr export: "              IDENTIFICATION LIST", the head lines, then
// every line in full; CR LF after each.
std::string idExportText(const ResultHead& head, const std::vector<std::string>& lines);

// A printed page of the result: the head lines at y = (r + 1) h, the lines
// (80 characters) at y = k h + trunc(1.1 h) + r h where r is the number of
// head lines drawn, h = H / (P + 11), text at x = 2m.
PrintPage layoutIdResultPage(int page, int pageWidth, int pageHeight, int linesPerPage, const ResultHead& head,
                             const std::vector<std::string>& lines);

// What an identification run left for its result window.
struct IdRunState {
    RunCounters counters;
    double tolRA = 0, tolDecl = 0;
    int serial = -1;
};

class CIndentResultView final : public RunResultView {
public:
    // Made for its request: the identification run (its counters and
    // serial), the tolerances it was made with (Decl., R.A., arcsec) and its
    // head (the records of "ide.hat" it wrote, the count of the lines it
    // left out), which its export and its pages carry; without the head,
    // the records of "ide.hat" as they stand when the window opens.
    CIndentResultView(AppContext& ctx, Library& lib, const WindowRequest& request = {});

    void onInitialUpdate() override;

    const IdRunState& run() const { return run_; }
    bool interrupted() const override { return run_.counters.status < 0; }
    bool continueAllowed(bool report) const;
    int rowCount() const { return rowCount_; }

    void OnContinue() override;
    void OnFileSaveAs() override;

    void onBeginPrinting(fw::PrintInfo& info) override;
    void onPrint(QPainter& painter, const fw::PrintInfo& info) override;
    PrintPage layoutPage(const fw::PrintInfo& info) const;

private:
    IdRunState run_;
    int rowCount_ = 0;
};

// The plate object list (template "PlaLT"): the lines of the last plate
// search, with the help page of its own.
class CPlateObjectListView final : public fw::LineListView {
public:
    explicit CPlateObjectListView(AppContext& ctx);
};

// The menus of the identification and observatory windows (168, 164, 129).
void addIdResources(fw::ResourceTables& r);

}  // namespace zelvo
