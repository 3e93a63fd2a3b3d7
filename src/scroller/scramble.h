// The scrambling of the scroller file kaax.ovr: the constants of the line decoder, shared by the
// intro, which decodes, and kaaxtool, which writes the file. Change them in both or in neither.
#pragma once

#include <cstdint>

// A line's first byte is its key character: LineKey = code - KeyBias. Every further byte v is
// decoded to round(v / (DivisorFactor * (LineKey - 1)) * ScaleNumerator / ScaleDenominator),
// halves away from zero, after a v above WrapLimit has been reduced by it while LineKey is
// below WrapThreshold.
constexpr int16_t KeyBias = 32;
constexpr int16_t WrapThreshold = 127;
constexpr int16_t WrapLimit = 200;
constexpr int16_t DivisorFactor = 2;
// The scale 1019 / 8 = 127.375, kept as its fraction: the rule is a ratio of integers, rounded
// once, and the decoder computes it so, exactly, in 32-bit integers.
constexpr int32_t ScaleNumerator = 1019;
constexpr int32_t ScaleDenominator = 8;

// The results that give characters: a space, the printable ASCII run from '!' to '~', and the
// seven German letters of code page 437. They are disjoint; any other result gives nothing.
constexpr int16_t SpaceValue = 1;
constexpr int16_t RunFirst = 2;
constexpr int16_t RunLast = 95;
constexpr int16_t GlyphOffset = 31;  // RunFirst + GlyphOffset is '!', RunLast + GlyphOffset '~'
constexpr int16_t LetterCount = 7;
constexpr int16_t LetterValues[LetterCount] = {96, 97, 98, 99, 100, 101, 102};
// u-, a-, A-, o-, O-, U-umlaut and sharp s in code page 437, in the order of LetterValues.
constexpr uint8_t LetterCodes[LetterCount] = {0x81, 0x84, 0x8E, 0x94, 0x99, 0x9A, 0xE1};

// The keys the writer of the file uses. Under each of them every character of the alphabet is
// reached by at least one byte other than CR and Ctrl-Z, most by two or more (below
// WrapThreshold the bytes above WrapLimit give a second set). Key 1 has divisor 0: its lines
// decode to nothing.
constexpr int16_t FirstLineKey = 65;
constexpr int16_t LastLineKey = 161;
