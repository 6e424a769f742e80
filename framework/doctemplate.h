// Document templates: each ties a document class, a child frame class and a
// view class to a resource id (which also names its menu) and a document
// string. The program finds a template by its document name.
//
// A window is opened with a request: whatever the command that opens it
// hands over (the run a result window shows, the title of a selection). The
// template passes it to each factory, so that the document, the frame and
// the view are made for that request alone; the framework never looks
// inside it.
#pragma once

#include <any>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document.h"
#include "view.h"

namespace fw {

class ChildFrame;

// The seven fields of a document string, separated by "\n":
// window title, document name, new-file name, filter name, filter extension,
// file type id, file type name. Missing fields are empty.
struct DocString {
    std::string windowTitle;
    std::string docName;
    std::string fileNewName;
    std::string filterName;
    std::string filterExt;
    std::string fileTypeId;
    std::string fileTypeName;

    static DocString parse(const std::string& text);
};

// What a window is opened with; empty for File|New and File|Open.
using OpenRequest = std::any;

class DocTemplate {
public:
    using DocumentFactory = std::function<std::unique_ptr<Document>(const OpenRequest&)>;
    using ViewFactory = std::function<std::unique_ptr<View>(const OpenRequest&)>;
    using FrameFactory = std::function<ChildFrame*(const OpenRequest&)>;

    DocTemplate(int resourceId, const std::string& docString, DocumentFactory makeDocument, FrameFactory makeFrame,
                ViewFactory makeView);

    int resourceId() const { return id_; }
    const DocString& docString() const { return strings_; }
    const std::string& docName() const { return strings_.docName; }

    std::unique_ptr<Document> createDocument(const OpenRequest& r = {}) const { return makeDocument_(r); }
    std::unique_ptr<View> createView(const OpenRequest& r = {}) const { return makeView_(r); }
    ChildFrame* createFrame(const OpenRequest& r = {}) const { return makeFrame_(r); }

    // Open documents of this template, in opening order.
    const std::vector<Document*>& documents() const { return open_; }
    void addDocument(Document* d);
    void removeDocument(Document* d);
    // Number for the title of the next untitled document.
    int nextUntitledNumber() { return ++untitled_; }

private:
    int id_;
    DocString strings_;
    DocumentFactory makeDocument_;
    FrameFactory makeFrame_;
    ViewFactory makeView_;
    std::vector<Document*> open_;
    int untitled_ = 0;
};

// The first template whose document name equals name exactly; null when none.
DocTemplate* find_template(const std::vector<std::unique_ptr<DocTemplate>>& templates, const std::string& name);

}  // namespace fw
