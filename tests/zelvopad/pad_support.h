// Helpers of the editor's tests: a temporary folder and files as bytes, and
// a window on them.
#pragma once

#include <QPlainTextEdit>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextCursor>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "framework/filedialogs.h"
#include "framework/messages.h"
#include "padwindow.h"
#include "printlayout.h"

namespace padtest {

inline void write_bytes(const QString& path, const std::string& bytes) {
    std::ofstream(path.toStdString(), std::ios::binary) << bytes;
}

inline std::string read_bytes(const QString& path) {
    std::ifstream in(path.toStdString(), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every byte value once, in a line of its own where it is not a line end.
inline std::string all_byte_values() {
    std::string s;
    for (int b = 0; b < 256; ++b) s.push_back(static_cast<char>(b));
    return s;
}

// Printed pages as text, to compare: "page 1" and each row between bars on
// a line of its own. The empty rows at the end of a page, which draw
// nothing, are left out.
inline std::string listing(const std::vector<zpad::PrintedPage>& pages) {
    std::string out;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        out += "page " + std::to_string(i + 1) + "\n";
        std::size_t rows = pages[i].size();
        while (rows > 0 && pages[i][rows - 1].isEmpty()) --rows;
        for (std::size_t r = 0; r < rows; ++r) out += "|" + pages[i][r].toStdString() + "|\n";
    }
    return out;
}

// A window with its own settings file, scripted message boxes and file
// dialogs, in a temporary folder.
struct Pad {
    QTemporaryDir dir;
    QSettings settings{dir.filePath(QStringLiteral("zelvopad.ini")), QSettings::IniFormat};
    fw::ScriptedMessageService boxes;
    fw::ScopedMessageService useBoxes{boxes};
    fw::ScriptedFileDialogService files;
    fw::ScopedFileDialogService useFiles{files};
    zpad::PadWindow window{settings};

    QString file(const QString& name, const std::string& bytes) {
        const QString path = dir.filePath(name);
        write_bytes(path, bytes);
        return path;
    }
    QString text() const { return window.editor()->toPlainText(); }
    // Types over the character at pos, as a user does.
    void overtype(int pos, const QString& with) {
        QTextCursor c = window.editor()->textCursor();
        c.setPosition(pos);
        c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor, static_cast<int>(with.size()));
        c.insertText(with);
    }
    void select(int from, int to) {
        QTextCursor c = window.editor()->textCursor();
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        window.editor()->setTextCursor(c);
    }
};

}  // namespace padtest
