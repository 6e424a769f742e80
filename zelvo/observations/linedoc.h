// The line documents of the observation tasks: the user's editable input
// files as arrays of fixed-length records of one RecordFormatTable format.
//
// A text format of line length L (82 for the observation, identification and
// plate lines) holds each line as L - 2 characters followed by CR LF: lines
// are read up to LF or CR LF (a last line without its end counts), cut or
// blank-padded to L - 2 characters and given CR LF. The observatory list
// (key 200, L = 79) is a file of 79-byte records without line ends: each
// record is a line (its bytes up to the zero bytes that may end it). A file
// that is not whole records, or whose record holds characters after a zero
// byte, is not opened: storing it would lose those bytes. Storing writes
// every line as it is held, with nothing between them, so a document stores
// its file back in its record format.
//
// The document keeps the format key it was opened with (the window's own,
// whatever later task commands set program-wide); the O-C input window
// changes it with its data type. It is marked modified only by the editing
// commands of its view; Save, Save As and the question on closing store it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "framework/binfile.h"
#include "framework/document.h"
#include "zelvo/app/context.h"

namespace zelvo {

// The kinds of line documents, by their templates.
enum class LineDocKind {
    Observations,     // "OC": the O-C task's observation lines (*.oc), key C
    Identifications,  // "Indent": identification input (*.idn), key 10
    Observatories,    // "Observ1": the observatory list (*.obs, observa1.dat) or a selection, key 200
    Plates,           // "UltPla": plate lines (*.plt), key 100
};

// The largest file a list window takes: as much as the memory holds at
// what the list costs for a file of lines of recordLength (with their line
// ends), measured at the peak of an open and a save: each line is held as
// a text of its own, at least recordLength bytes long (a shorter line is
// padded), and written again as it is held when the file is saved, and the
// list view keeps an item for each row, so a line costs about 96 + 2 x
// recordLength bytes, and each byte of the file twice (held, and once more
// while the file is read or saved). A file of records (records: no line
// ends) costs the same for each record. The share is the memory's room
// (256 MiB where the memory is not known), and a file at most 4 GiB: a list
// of millions of lines opens, a damaged file or a file of millions of empty
// lines beyond the memory is refused before it is built. A longer line is
// shown only as far as its record, so its length costs nothing more.
fw::FileLimit list_file_limit(const fw::Memory& memory, int recordLength, bool records = false);
inline fw::FileLimit list_file_limit(int recordLength = 82, bool records = false) {
    return list_file_limit(fw::usable_memory(), recordLength, records);
}

// The lines of a file in format key: text lines of at least L - 2
// characters, each followed by its own line end (CR LF, LF or a lone CR;
// CR LF after a last line without one), or 79-byte observatory records;
// nothing when L is 0.
std::vector<std::string> readFormatLines(std::string_view bytes, int recordLength, bool records);

// Why bytes are not a file of whole records of recordLength that keep every
// byte as lines ("its 200 bytes are 2 records of 79 bytes and 42 bytes
// more", "line 3 holds a zero byte in column 40 with characters after it");
// empty when they are.
std::string recordFileDamage(std::string_view bytes, int recordLength);

// The "Cur " pane of a list window: "Cur " and the row its document chose
// last, counted from 1.
std::string currentRowPaneText(const fw::Document* document);
// Makes row (0-based) the row a list window's document chose last; nothing
// for a document that keeps no rows.
void setCurrentRow(fw::Document* document, int row);

class LineListDocument final : public fw::LineDocument {
public:
    // formatKey: the document's format (RecordFormatTable). ctx: the
    // program-wide values the status panes show. A read-only observatory
    // list is a selection, titled selectionText.
    LineListDocument(LineDocKind kind, int formatKey, AppContext& ctx, bool editable = true,
                     std::string selectionText = {});
    ~LineListDocument() override;

    LineDocKind kind() const { return kind_; }
    int formatKey() const { return key_; }
    void setFormatKey(int key) { key_ = key; }
    // Whether the lines are raw observatory records (no line ends).
    bool holdsRecords() const { return key_ == 200; }
    bool savable() const override { return editable_; }

    // The document's own row count, shown by its "Num " pane when it has a
    // level of the row-count stack (observatory windows; -1 none).
    void setRowCountLevel(int level) { level_ = level; }
    int rowCountLevel() const { return level_; }

protected:
    bool load(const std::string& path) override;
    bool save(const std::string& path) const override;

private:
    LineDocKind kind_;
    int key_;
    AppContext& ctx_;
    bool editable_;
    std::string selectionText_;
    int level_ = -1;
};

// A result file of fixed records without line ends that a task driver wrote
// ("result.id4", "result.pl4": 82-byte records of format key 40 or 400): each
// complete record is a line of its text up to a first zero byte, at most the
// record length less two characters; a partial record at the end is
// dropped. Never written back.
class RecordResultDocument : public fw::LineDocument {
public:
    explicit RecordResultDocument(int formatKey) : key_(formatKey) {}
    int formatKey() const { return key_; }

protected:
    bool load(const std::string& path) override;
    bool save(const std::string& path) const override;
    // The lines of the records that bytes hold.
    void setRecords(std::string_view bytes);

private:
    int key_;
};

}  // namespace zelvo
