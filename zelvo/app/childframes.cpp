/*
 * Builds the dialog bars of the task child frames and handles closing an observatory list window.
 * frameBars picks, by frame class, a bottom header bar holding the window's header and top caption
 * bars whose texts come from a ColumnCaptionTable row. captionBars then puts the view's head line
 * first in the first top caption bar. TaskChildFrame keeps the request's task code, data type and
 * header from construction. barLayouts refreshes formatKey_ and the head line each time it builds
 * the bars.
 */
#include "zelvo/app/childframes.h"

#include "framework/doctemplate.h"
#include "framework/document.h"
#include "framework/messages.h"
#include "framework/progress.h"
#include "zelvo/app/icons.h"
#include "zelvo/app/lineedit.h"
#include "zelvo/app/tables.h"

namespace zelvo {

namespace {

fw::BarLayout headerBar(const std::string& text, bool disabled) {
    return {bars::kHeader, fw::Dock::Bottom, fw::BarLayout::Kind::Header, {{bars::kHeaderEdit, text}}, disabled};
}

// A caption bar: lines of ColumnCaptionTable record rec into the controls.
fw::BarLayout captionBar(int id, int rec, std::vector<int> controls, bool disabled) {
    // Control i gets column i of row rec; a rec outside the table leaves every control's text
    // empty.
    fw::BarLayout b{id, fw::Dock::Top, fw::BarLayout::Kind::Captions, {}, disabled};
    for (std::size_t i = 0; i < controls.size(); ++i) {
        std::string text;
        if (rec >= 0 && rec < static_cast<int>(ColumnCaptionTable.size()))
            text = std::string(ColumnCaptionTable[static_cast<std::size_t>(rec)][i]);
        b.controls.push_back({controls[i], text});
    }
    return b;
}

// The bars of the frame class.
std::vector<fw::BarLayout> frameBars(FrameClass c, int taskCode, int observationTypeCode,
                                     const std::string& headerText) {
    switch (c) {
        case FrameClass::CChildFrame:
            return {};
        case FrameClass::CChildFrm2:
            // For these classes the header bar is listed, and so created, before the caption bar.
            return {headerBar(headerText, true), captionBar(153, taskCode, {1074, 1059}, true)};
        case FrameClass::CChildFrm3:
            return {headerBar(headerText, true), captionBar(170, taskCode, {1074, 1059}, true)};
        case FrameClass::CChildFrm4:
            return {captionBar(171, taskCode, {1074, 1059}, true)};
        case FrameClass::CChildFrm5:
            return {captionBar(152, taskCode, {1074, 1059}, true)};
        case FrameClass::CChildFrm6:
            return {captionBar(172, taskCode, {1076, 1062, 1064}, true)};
        case FrameClass::CChildFrm7: {
            std::vector<fw::BarLayout> out{headerBar(headerText, true)};
            // A task code outside 0-9 leaves only the header bar.
            switch (taskCode) {
                case 0:
                    out.push_back(captionBar(173, taskCode, {1074}, true));
                    break;
                case 1:
                case 2:
                    out.push_back(captionBar(174, taskCode, {1074}, true));
                    break;
                case 3:
                case 4:
                case 5:
                    out.push_back(captionBar(175, taskCode, {1076, 1062}, true));
                    break;
                case 6:
                    out.push_back(captionBar(176, taskCode, {1076}, true));
                    break;
                case 7:
                case 8:
                    out.push_back(captionBar(177, taskCode, {1076, 1062}, true));
                    break;
                case 9:
                    out.push_back(captionBar(178, taskCode, {1076, 1062}, true));
                    break;
                default:
                    break;
            }
            return out;
        }
        case FrameClass::CChildOC: {
            // Captions by the main-plane digit (tens) of the observation type.
            const int plane = (observationTypeCode / 10) % 10;
            // Unlike the other classes, both bars are enabled here, and the caption bar comes
            // before the header bar.
            return {captionBar(171, 16 + plane, {1074, 1059}, false), headerBar(headerText, false)};
        }
    }
    // Reached only for a FrameClass value that none of the cases above names.
    return {};
}

}  // namespace

std::vector<fw::BarLayout> captionBars(FrameClass c, int taskCode, int observationTypeCode,
                                       const std::string& headerText, const std::string& headCaption) {
    std::vector<fw::BarLayout> out = frameBars(c, taskCode, observationTypeCode, headerText);
    // An empty head line leaves the bars as frameBars built them.
    if (headCaption.empty()) return out;
    // Only the first top caption bar gets the line, at its front; bottom header bars are skipped.
    for (fw::BarLayout& b : out)
        if (b.dock == fw::Dock::Top && b.kind == fw::BarLayout::Kind::Captions) {
            b.controls.insert(b.controls.begin(), {bars::kHeadCaption, headCaption});
            break;
        }
    return out;
}

TaskChildFrame::TaskChildFrame(FrameClass c, Library& lib, const WindowRequest& request)
    : class_(c),
      taskCode_(request.taskCode),
      observationType_(request.observationType),
      header_(request.header),
      lib_(lib) {
    setWindowIcon(documentIcon());
    if (!request.statusText.empty()) setMessageText(request.statusText);
}

bool TaskChildFrame::rebuildsObservatories() const {
    // A missing document, or an unchanged list, means no rebuild.
    return class_ == FrameClass::CChildFrame && taskCode_ == kTaskObservatories && document() != nullptr &&
           document()->wasChanged();
}

bool TaskChildFrame::onCloseRequest() {
    // Closing is refused only when closing would call obswri while a library run is going on.
    if (rebuildsObservatories() && fw::library_busy()) {
        fw::message("A calculation is in progress. Close this window when it has ended.");
        return false;
    }
    return true;
}

void TaskChildFrame::onFrameClosed() {
    // rebuildsObservatories is checked again here, because the document may have changed since the
    // close request was allowed.
    if (rebuildsObservatories()) lib_.obswri();
}

std::vector<fw::BarLayout> TaskChildFrame::barLayouts() {
    const fw::DocTemplate* t = document() != nullptr ? document()->docTemplate() : nullptr;
    // Set as a side effect of building the bars; 0 when there is no document or template.
    formatKey_ = t != nullptr ? windowFormatKey(t->docName(), observationType_) : 0;
    // A view that is not a HeadCaption gives an empty line, so captionBars adds no head line.
    const auto* head = dynamic_cast<const HeadCaption*>(view());
    return captionBars(class_, taskCode_, observationType_, header_,
                       head != nullptr ? head->headCaption() : std::string());
}

}  // namespace zelvo
