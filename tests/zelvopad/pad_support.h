// Helpers of the editor's tests: a temporary folder and files as bytes, and
// a window on them.
#pragma once

#include <QPlainTextEdit>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>
#include <QTextCursor>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "framework/filedialogs.h"
#include "framework/memlimit.h"
#include "framework/messages.h"
#include "padwindow.h"
#include "printlayout.h"
#include "textview.h"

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

inline zpad::TextView& view_of(Pad& pad) { return *static_cast<zpad::TextView*>(pad.window.editor()); }

// A memory that holds anything here.
inline fw::Memory ample_memory() { return {.bytes = std::uint64_t{24} << 30}; }

// A group of 300 MiB that holds all but room bytes.
inline fw::Memory room_of(std::uint64_t room) {
    constexpr std::uint64_t kGroup = std::uint64_t{300} << 20;
    return {.bytes = kGroup, .taken = kGroup - room, .source = fw::Memory::Source::ControlGroup, .group = "/zt"};
}

// Another program's text as the X server hands it over: its size first
// (the whole, or a lower bound for an incremental transfer), then pieces;
// or no answer at all. The text is made a piece at a time, so that a text
// of 150 MB costs nothing here unless it is taken.
struct ScriptedOwner : zpad::ForeignText {
    std::function<std::string(std::uint64_t at, std::uint64_t n)> bytes;  // the text's bytes at..at+n
    std::uint64_t size = 0;
    // An incremental transfer tells a lower bound of the size (xclip tells
    // 0); any other the whole size.
    bool incremental = false;
    std::uint64_t announced = 0;
    zpad::SelectionEncoding encoding = zpad::SelectionEncoding::Utf8;
    std::uint64_t piece = 64 * 1024;
    bool answers = true;
    // What it was asked and what it handed over.
    std::vector<zpad::PasteSource> asked;
    std::uint64_t handed = 0;

    void holds(const std::string& text) {
        size = text.size();
        bytes = [text](std::uint64_t at, std::uint64_t n) { return text.substr(at, n); };
    }
    bool foreign(zpad::PasteSource) const override { return true; }
    zpad::SelectionRead read(zpad::PasteSource source, const zpad::SelectionSink& sink) override {
        asked.push_back(source);
        if (!answers) return {zpad::SelectionOutcome::NoAnswer, "no answer"};
        if (!sink.size(incremental ? announced : size, incremental, encoding))
            return {zpad::SelectionOutcome::GivenUp, {}};
        for (std::uint64_t at = 0; at < size; at += piece) {
            const std::string part = bytes(at, std::min(piece, size - at));
            handed += part.size();
            if (!sink.piece(part)) return {zpad::SelectionOutcome::GivenUp, {}};
        }
        return {zpad::SelectionOutcome::Text, {}};
    }
};

}  // namespace padtest
