#pragma once

#include <QString>

namespace kx {

// A predicted output path of this many UTF-16 code units or more is refused.
constexpr int kOutputPathLimit = 200;

// The name scramble: the start value, then for each UTF-8 byte b of src the running value
// v = ((v + b) mod 255) xor the next code unit of key (cycling), each written in upper-case
// hexadecimal of two or more digits. Without a key the exclusive-or is left out, which gives
// the same length. startValue must be below 255.
QString JiaMi(const QString& src, const QString& key, int startValue);
// The same with a start value drawn from the random generator.
QString JiaMi(const QString& src, const QString& key);

// The marked name: clip.mp4 -> clip.scramble.mp4; a name without extension gets ".scramble".
QString markedName(const QString& fileString);

// getSaveFileNameLength: the length of folder, "/" and ".-" + JiaMi(marked name, key). The
// separator always counts, also behind a folder that ends in "/", so the limit does not move
// with the way the folder was written.
int getSaveFileNameLength(const QString& fileString, const QString& folder, const QString& key);

}  // namespace kx
