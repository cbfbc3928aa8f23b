#pragma once

#include <QString>

// Text that a registrar typed or pasted into a box, or that another program wrote, as the program takes it.
namespace veltro {

// Whether `text` begins and ends with a double quote (a lone quote does not count).
bool EnclosedInDoubleQuotes(const QString& text);

// `text` without white space around it and without one pair of enclosing double quotes (nor the white space
// just inside them): a path as file managers copy it ("/home/reg/report/x.txt"), a name as other programs
// write it ("LASTNAME" or  LASTNAME).
QString WithoutQuotesAround(const QString& text);

} // namespace veltro
