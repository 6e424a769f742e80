// What a save that did not end left beside a file, and what becomes of it:
// the one rule of the program and the editor, used wherever a window opens
// a file that they save, and after every save of such a file.
//
// A file that holds text the user saved is never deleted nor written over
// without a question that tells what each file holds, and neither answer
// loses a whole text that lay on the disk:
// - what holds nothing that is not elsewhere goes without a word: an empty
//   new file, a copy cut short that holds the start of the file's text (the
//   file was not yet written), a new file cut short that holds the start of
//   a text kept whole, a leftover that holds the file's own text;
// - a whole text is offered: the text of a save beside whose new file was
//   written whole ("Put the saved text in place?"), the text the file had
//   before a save in place, which either finished writing the file (the
//   copy's mark says what the finished file holds, and it does) or may have
//   left it holding part of the new text and part of the old ("Put the copy
//   back?"), and, where no marks are kept, a NAME.old that may be either
//   such a copy or a file of the user's;
// - the rest is named and left as it is: a new file not known to be whole
//   (a text a save was writing when it stopped, perhaps only its start; an
//   earlier version marked its whole new files so too), a copy cut short
//   that is not the start of the file's text (a file of the user's that
//   bears the mark, copied with its attributes, or the old text's start of
//   a file changed since), a damaged copy.
// Yes puts the leftover's text into the file (put_back), keeping what the
// file held beside it under a free name (NAME.replaced...) that the
// question names. No, or a leftover named, keeps the leftover as it is, and
// it becomes a file like any other (its mark removed): it is neither asked
// about again nor removed by a later save. After a save, what holds nothing
// that is not elsewhere goes without a word; a whole text that another
// program's stopped save left is named and kept, never removed.
#pragma once

#include <string>
#include <vector>

#include "binfile.h"

namespace fw {

// What becomes of one leftover.
enum class LeftAction {
    Remove,         // without a word: it holds nothing that is not elsewhere
    Leave,          // without a word, left as it is: an unmarked NAME.old of no other text
    OfferSaved,     // the whole text of a save beside: put it in place?
    OfferFinished,  // the old text beside a file a save in place wrote whole: put it back?
    OfferMixed,     // the old text beside a file that may hold part of the new: put it back?
    OfferUnmarked,  // NAME.old where no marks are kept: put it back?
    Name,           // named, and kept as it is
};

// What is known of a leftover besides what files_left_beside read on it.
struct LeftFacts {
    // Its bytes are the file's text, or another text kept whole on the
    // disk; for a new file not known to be whole or a copy cut short, that
    // text's start.
    bool heldElsewhere = false;
    // A copy whose mark says what the finished save wrote: the file holds
    // exactly that.
    bool fileFinished = false;
};

// The rule when the file is opened.
LeftAction on_open(const LeftFile& left, const LeftFacts& facts);
// The rule after the file was saved.
LeftAction after_save(const LeftFile& left, const LeftFacts& facts);

// The facts of left beside the file at path, whose text is also kept in
// the files alsoKept (a program's own copies of the same settings).
LeftFacts facts_of(const std::string& path, const LeftFile& left, const std::vector<std::string>& alsoKept = {});

// Applies the rule to what lies beside the file at path as it is opened:
// asks, removes and names through fw::message. True when the file's text
// was replaced (the caller reads it again).
bool settle_leftovers_on_open(const std::string& path);

// Applies the rule after the file at path was saved, its text also kept in
// the files alsoKept: removes what holds nothing that is not elsewhere,
// names the rest once through fw::message.
void settle_leftovers_after_save(const std::string& path, const std::vector<std::string>& alsoKept = {});

// The same for what lies beside a program's own copies of one text (its
// settings, written in several places), each copy counting as kept
// elsewhere for the others', whenever the program looks (at its start); a
// copy that is not there has its leftovers looked at all the same.
void settle_leftovers_of_copies(const std::vector<std::string>& copies);

}  // namespace fw
