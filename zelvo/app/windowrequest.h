// What a task window is opened with. The command that opens a window fills
// one request with everything the window shows of its task or run, and
// hands it to the template (fw::OpenRequest); the frame, the document and
// the view each take their part when they are made. A window never reads
// another run's values from the application context, and never writes its
// own back there: what it shows, saves and prints is its request's.
#pragma once

#include <any>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "zelvo/app/context.h"

namespace zelvo {

struct PlateSearchRun;

// The head of a run's result, as the run that made it left it: the records
// of the task's head file that the run wrote (none when the file could not
// be read), the lines of the typed single orbit an O-C run used (none for
// the catalogue's orbits and for a file of orbits, whose records name it),
// and the count of the lines the run left out ("Skipped lines: N"; empty for
// none). A result window keeps its head, so that what it saves and prints,
// and the selections made from it, describe its own run whatever ran since.
struct ResultHead {
    std::optional<std::vector<std::string>> records;
    std::vector<std::string> orbit;
    std::string skipped;
};

struct WindowRequest {
    // The frame: the kind of task (enum TaskCode; -1 none), which picks the
    // caption lines and the record format of the window's lines; the data
    // type P x 100 + C x 10 + E of an O-C window (its main plane picks the
    // captions and the format); the text of the header bar ("\r\n" between
    // lines).
    int taskCode = -1;
    int observationType = 111;
    std::string header;
    // The first status pane's text of the window while it is active (empty:
    // "Ready"): what the run that opens it has to say.
    std::string statusText;

    // The result windows of the O-C and identification runs: whether the
    // window shows a run's records (which it may continue and select from)
    // rather than a selection's or a file's; its head (without one, the
    // task's head file as it stands when the window opens); the second
    // title line of a selection; the run's counters, its O-C settings and
    // its serial (the task's count of runs when it was made); the
    // tolerances of an identification (Decl., R.A., arcsec).
    bool fromRun = false;
    std::optional<ResultHead> head;
    std::string selectionTitle;
    RunCounters counters;
    OcRunSetup ocSetup;
    int serial = -1;
    std::array<double, 2> tolerance{};

    // The plate windows: the search's run they show (without one the files
    // as they stand).
    std::shared_ptr<const PlateSearchRun> plate;

    // The observatory lists: a selection (read-only) rather than the whole
    // list, and its title ("Selection by ...").
    bool observatorySelection = false;
    std::string selectionText;

    // The ephemeris result: the record format of its lines, the line of
    // restrictions of its set-up (in selectionText) and its task
    // description ("\r\n" between lines).
    int formatKey = 10;
    std::string taskInfo;
};

// The request a window was opened with: the default one for a window
// opened without (File|New, File|Open).
inline const WindowRequest& window_request(const std::any& r) {
    static const WindowRequest none;
    const auto* w = std::any_cast<WindowRequest>(&r);
    return w != nullptr ? *w : none;
}

}  // namespace zelvo
