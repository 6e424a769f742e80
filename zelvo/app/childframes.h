// The child frames of the task windows. The plain frame carries no bars; the
// seven others carry a caption bar over the list with the column captions of
// the window's task and, for result windows, a header bar below it showing
// the window's header. Both come with the request the window is opened
// with.
#pragma once

#include <string>
#include <vector>

#include "framework/childframe.h"
#include "zelvo/app/context.h"
#include "zelvo/app/library.h"
#include "zelvo/app/windowrequest.h"

namespace zelvo {

enum class FrameClass {
    CChildFrame,  // plots, element windows, plate windows without captions, observatory list
    CChildFrm2,   // O-C results
    CChildFrm3,   // plate object list
    CChildFrm4,   // identification input
    CChildFrm5,   // identification results
    CChildFrm6,   // plate list
    CChildFrm7,   // ephemeris results
    CChildOC,     // O-C input
};

// Bar and control ids of the dialog bars.
namespace bars {
inline constexpr int kHeader = 117;  // read-only header edit 1311
inline constexpr int kHeaderEdit = 1311;
inline constexpr int kHeadCaption = 1075;  // a line of the run's head over the column captions
}  // namespace bars

// The bars of a frame class for a window's task code, data type and header, in creation
// order (an empty list for CChildFrame, and for an ephemeris result whose
// task code is outside 0-9 only the header). headCaption: a line of the
// window's run head shown first in the caption bar over the list, above the
// column captions (control kHeadCaption); none when empty.
std::vector<fw::BarLayout> captionBars(FrameClass c, int taskCode, int observationTypeCode,
                                       const std::string& headerText, const std::string& headCaption = {});

// A view whose run's head has a line to show above its column captions
// (an O-C result: the perturbers its run used).
class HeadCaption {
public:
    virtual ~HeadCaption() = default;
    // The line; empty for none.
    virtual std::string headCaption() const = 0;
};

class TaskChildFrame : public fw::ChildFrame {
public:
    // request: the task code, data type and header the window is opened
    // with.
    TaskChildFrame(FrameClass c, Library& lib, const WindowRequest& request = {});

    FrameClass frameClass() const { return class_; }
    // The task code and the record format of the window's lines, fixed when
    // the window was created.
    int taskCode() const { return taskCode_; }
    int formatKey() const { return formatKey_; }

protected:
    std::vector<fw::BarLayout> barLayouts() override;
    // An observatory list window whose list was changed is not closed
    // during a library run (closing it calls the library).
    bool onCloseRequest() override;
    // An observatory list window (opened for task code 17) whose list was
    // changed: the library rebuilds its record list from the text list.
    // Other windows play no part.
    void onFrameClosed() override;

private:
    bool rebuildsObservatories() const;

    FrameClass class_;
    int taskCode_ = -1;
    int observationType_ = 111;
    std::string header_;
    int formatKey_ = 0;
    Library& lib_;
};

}  // namespace zelvo
