// The data of a photographic plate as the main program holds it: the plate
// line of a plate list (*.plt), its parse, the objects that the library's
// plate search found on it ("result.pl4" with the daily motions of
// "resul2.pl4"), and the document that loads them for the plate's windows.
//
// A plate line, columns from 0:
//   0-14  designation (the parse keeps 0-13)
//   15-18 year (UT), 20-21 month, 23-30 day dd.ddddd
//   32-42 R.A. of the centre: hh mm ss.ss, or hh mm.mm (point in column 37)
//   44    "-" for a southern declination
//   45-54 Decl. of the centre: dd mm ss.s, or dd mm.m (point in column 50)
//   58-62 half size in R.A., minutes of time; 66-69 half size in Decl., degrees
//   77-79 observatory code
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "framework/document.h"

namespace zelvo {

// The standard decimal conversions of a field: leading blanks, an optional
// sign, then digits (and for the floating one a point, decimals and an
// exponent) up to the first other character; 0 when there is no number.
std::int32_t fieldInt(std::string_view text);
double fieldDouble(std::string_view text);

// v in printf's fixed form with decimals places, never "-0.00": a value that
// rounds to zero is shown without a sign.
std::string fixedText(const char* format, double v);

struct ParsedPlate {
    std::string designation;  // columns 0-13
    std::int32_t year = 0, month = 0;
    double day = 0;
    std::int32_t raHours = 0, raMinutes = 0;
    double raSeconds = 0;
    std::int32_t declDegrees = 0, declMinutes = 0;  // as written, unsigned
    double declSeconds = 0;
    double raHalfSize = 0;    // minutes of time
    double declHalfSize = 0;  // degrees
    std::int32_t observatory = 0;
    char declSign = ' ';  // column 44

    // The plate centre, radians.
    double alpha0() const;
    double delta0() const;
};

// Parses a plate line (a shorter line counts as blank-padded). The day is
// read with all its decimals (columns 23-30).
ParsedPlate ParsePlateLine(std::string_view line);

// tan of the half sizes: minutes of time and degrees to radians.
void PlateHalfSizeTangents(const ParsedPlate& plate, double& tanRA, double& tanDecl);

inline constexpr std::size_t kPlateObjectBytes = 82;
using PlateObjectText = std::array<char, kPlateObjectBytes>;

// One object of a plate.
struct PlateObjectRecord {
    std::array<char, 30> name{};  // columns 0-28 of its line, then zero
    std::int32_t raHours = 0, raMinutes = 0;
    double raSeconds = 0;
    std::int32_t declDegrees = 0, declMinutes = 0;  // unsigned; the sign is declSign
    double declSeconds = 0;
    double magnitude = 0;
    // Daily motion in the tangent plane (xi, eta), radians per day.
    double motionXi = 0, motionEta = 0;
    char flag = 0;      // column 30
    char declSign = 0;  // column 49

    bool operator==(const PlateObjectRecord&) const = default;
    std::string nameText() const;  // up to the zero byte
    double alpha() const;          // radians
    double delta() const;
};

// The record of a line of "result.pl4". The library's "No objects" record
// gives an all-zero record (an empty name) and false.
bool PlateObjectFromText(std::span<const char, kPlateObjectBytes> text, PlateObjectRecord& rec);
// The text form of a record (what the library writes).
PlateObjectText PlateObjectToText(const PlateObjectRecord& rec);

// Whether the object lies on the plate (edges included).
bool IsObjectOnPlate(const PlateObjectRecord& rec, const ParsedPlate& plate, double tanRA, double tanDecl);

// The objects of one plate search, as loaded.
struct PlateObjects {
    std::vector<PlateObjectRecord> records;
    std::vector<PlateObjectText> texts;
    std::vector<std::string> messages;  // notices to show, in order
};

// Loads the objects of result (the bytes of "result.pl4") on the plate of
// plateLine. motion holds the bytes of "resul2.pl4" (16 bytes per object:
// the rates of R.A. and Decl., radians per day), or is null when the file
// could not be read: the objects then keep no motion and a notice says so.
// Objects off the plate are dropped; a record that is not the text form of
// its own parse ends loading with a notice, keeping the objects before it.
PlateObjects loadPlateObjects(std::string_view result, const std::string* motion, std::string_view plateLine);

inline constexpr const char* kNoObjectsMessage = "It's no objects on the plate";
inline constexpr const char* kConversionMessage = "Error in CPlateListDoc::Serialize()\nData conversion has error!";
inline constexpr const char* kMotionMessage =
    "The daily motions of the objects cannot be read (resul2.pl4).\nThe objects are shown without motion.";

// What one plate search computed, read from the files it left once it
// ended: the plate line it searched, the bytes of "result.pl4" (its
// objects) and of "resul2.pl4" (their daily motions) and the records of
// "plt.hat" (its head, each up to its first zero byte), none of them where
// the file could not be read. The plate's windows keep the run they show,
// so that an object list and its plot show one plate and its objects
// whatever was searched since.
struct PlateSearchRun {
    std::string plateLine;
    std::optional<std::string> result;
    std::optional<std::string> motion;
    std::optional<std::vector<std::string>> head;
    // Why result could not be read ("Cannot read the file ...").
    std::string error;

    // The plate's description: the first two records of the head, CR LF
    // after each.
    std::string description() const;
};

// The largest "result.pl4" that a plate search's windows take, as far as
// the memory holds it. The run keeps the file's bytes for its windows; the
// object list holds each record as a result window does (result_file_limit:
// 96 + 2 x 82 bytes a record with its Save As); the plot holds each object
// on the plate as a record of 96 bytes and its text of 82, in lists that
// hold room for up to twice as many as they grow, and its picture a copy
// of the record and its pixel (8); the motions take 16 bytes a record. So
// 10 bytes a byte of the file (the run, its object list with its Save As
// and its plot took 8.0 at their peak for a plate that holds every object
// of the file; MEASUREMENTS.md). A share of the memory's room (256 MiB where
// the memory is not known), a file of at most 4 GiB.
fw::FileLimit plate_result_limit(const fw::Memory& memory);
inline fw::FileLimit plate_result_limit() { return plate_result_limit(fw::usable_memory()); }

// Reads the run of the search on plateLine from resultPath ("result.pl4",
// within plate_result_limit(): a larger file is refused before it is read,
// with the reason in error) and the files beside it ("resul2.pl4" at a byte
// a byte, fw::document_file_limit, as it is held). Only regular files are
// read: a FIFO in the place of one counts as missing and is not waited for.
PlateSearchRun readPlateSearchRun(const std::string& resultPath, std::string plateLine);

// The document of the plate plot and the plate object report, opened on
// "result.pl4": the objects of one search on the plate it searched (the
// windows keep showing that plate whatever later searches do).
class CPlateListDoc : public fw::Document {
public:
    // The document of a search's run (null: the one the opened file and
    // the files beside it hold, with no plate line).
    explicit CPlateListDoc(std::shared_ptr<const PlateSearchRun> run) : run_(std::move(run)) {}
    // The document of the search on plateLine that the opened file and the
    // files beside it hold.
    explicit CPlateListDoc(std::string plateLine) : plateLine_(std::move(plateLine)) {}

    const std::string& plateLine() const { return run_ ? run_->plateLine : plateLine_; }
    // The run shown (none before the document is loaded).
    const std::shared_ptr<const PlateSearchRun>& run() const { return run_; }
    const std::vector<PlateObjectRecord>& records() const { return objects_.records; }
    const std::vector<PlateObjectText>& texts() const { return objects_.texts; }
    int count() const { return static_cast<int>(objects_.records.size()); }

protected:
    bool load(const std::string& path) override;
    bool save(const std::string& path) const override;

private:
    std::shared_ptr<const PlateSearchRun> run_;
    std::string plateLine_;
    PlateObjects objects_;
};

}  // namespace zelvo
