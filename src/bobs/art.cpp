// The character art of the show's bobs: five blocks of 20 rows by 32 characters, each row
// stored as a short string. The letters are drawn once into images at show preparation.
#include "bobs/bobs.h"

namespace {

// Not a constant expression: reaching it while the table is laid out stops the compile.
void ArtRowShorterThan32Characters() {}

// 20 rows as they are written: each string literal of 32 characters and its NUL. A row of 33
// or more characters, or a 21st row, does not fit; a shorter row, or a missing one, is padded
// with NULs.
struct ArtRowsText {
  char row[ArtRows][ArtColumns + 1];
};

// Lays the rows out as the short strings the image builder reads; a NUL inside a row (from a
// short or missing row) calls the function above.
constexpr ArtImage Art(const ArtRowsText& rows) {
  ArtImage art{};
  for (uint16_t r = 0; r < ArtRows; ++r) {
    art.bytes[r * ArtRowBytes] = ArtColumns;
    for (uint16_t j = 0; j < ArtColumns; ++j) {
      if (rows.row[r][j] == 0) ArtRowShorterThan32Characters();
      art.bytes[r * ArtRowBytes + 1 + j] = static_cast<uint8_t>(rows.row[r][j]);
    }
  }
  return art;
}

}  // namespace

// constinit: the table is laid out by the compiler, so a row of the wrong length is a compile
// error, not a stray byte.
// Laid out by hand, each letter drawn row under row.
// clang-format off
constinit const ArtImage ArtTable[ArtImageCount] = {
    // X, the group name's last letter: "B" strokes, "A" edge line.
    Art({
        "AAAAAAAAA              AAAAAAAAA",
        "BBBBBBBBAA            ABBBBBBBBA",
        "  BBBBBBBAA          ABBBBBBBA  ",
        "   BBBBBBBAA        ABBBBBBBA   ",
        "    BBBBBBBAAA    AABBBBBBBA    ",
        "      BBBBBBBAA  ABBBBBBBA      ",
        "       BBBBBBBAAABBBBBBBA       ",
        "        BBBBBBBABBBBBBBA        ",
        "         BBBBBBBBBBBBBA         ",
        "           BBBBBBBBBA           ",
        "           ABBBBBBBAA           ",
        "         AABBBBBBBBBAAA         ",
        "        ABBBBBBBBBBBBBAA        ",
        "       ABBBBBBBABBBBBBBAA       ",
        "      ABBBBBBBA  BBBBBBBAA      ",
        "    AABBBBBBBA    BBBBBBBAAA    ",
        "   ABBBBBBBA        BBBBBBBAA   ",
        "  ABBBBBBBA          BBBBBBBAA  ",
        "AABBBBBBBA            BBBBBBBAAA",
        "BBBBBBBBA              BBBBBBBBA",
    }),
    // K, the group name's first letter: "B" strokes, "A" edge line.
    Art({
        "AAAAAAAA                AAAAAAAA",
        "BBBBBBBA              AABBBBBBBA",
        "BBBBBBBA            AABBBBBBBA  ",
        "BBBBBBBA          AABBBBBBBA    ",
        "BBBBBBBA        AABBBBBBBA      ",
        "BBBBBBBA      AABBBBBBBA        ",
        "BBBBBBBA    AABBBBBBBA          ",
        "BBBBBBBA  AABBBBBBBA            ",
        "BBBBBBBAAABBBBBBBA              ",
        "BBBBBBBBBBBBBBBA                ",
        "BBBBBBBBBBBBBBBAAA              ",
        "BBBBBBBBBBBBBBBBBAAA            ",
        "BBBBBBBA    BBBBBBBAAA          ",
        "BBBBBBBA      BBBBBBBAA         ",
        "BBBBBBBA        BBBBBBAAA       ",
        "BBBBBBBA         BBBBBBBAAA     ",
        "BBBBBBBA           BBBBBBBAA    ",
        "BBBBBBBA             BBBBBBAAA  ",
        "BBBBBBBA               BBBBBBAAA",
        "BBBBBBBA                BBBBBBBA",
    }),
    // A, the group name's second and third letter: "D" strokes, "L" edge line.
    Art({
        "         LLLLLLLLLLLLLL         ",
        "         DDDDDDDDDDDDDL         ",
        "        LDDDDDDDDDDDDDLL        ",
        "        DDDDDDDDDDDDDDDL        ",
        "       LDDDDDDDDDDDDDDDLL       ",
        "       DDDDDDDDLDDDDDDDDL       ",
        "      LDDDDDDDL  DDDDDDDLL      ",
        "      DDDDDDDDL  DDDDDDDDL      ",
        "     LDDDDDDDL    DDDDDDDLL     ",
        "     DDDDDDDDL    DDDDDDDDL     ",
        "    LDDDDDDDL      DDDDDDDLL    ",
        "    DDDDDDDDLLLLLLLDDDDDDDDL    ",
        "   LDDDDDDDDDDDDDDDDDDDDDDDLL   ",
        "   DDDDDDDDDDDDDDDDDDDDDDDDDL   ",
        "  LDDDDDDDDDDDDDDDDDDDDDDDDDLL  ",
        "  DDDDDDDDL          DDDDDDDDL  ",
        " LDDDDDDDL            DDDDDDDLL ",
        " DDDDDDDDL            DDDDDDDDL ",
        "LDDDDDDDL              DDDDDDDLL",
        "DDDDDDDDL              DDDDDDDDL",
    }),
    // ARE ("m", rows 1-5), PROUD ("p", rows 8-12), TO ("t", rows 15-19), each under its "L"
    // edge row.
    Art({
        "        LLLLL LLLL  LLLLL       ",
        "        mmmmL mmmLL mmmmL       ",
        "        mLLmL mLLmL mLLL        ",
        "        mmmmL mmmLL mmmL        ",
        "        mL mL mL mL mLLLL       ",
        "        mL mL mL mL mmmmL       ",
        "                                ",
        "  LLLL  LLLL  LLLLL LL LL LLLL  ",
        "  pppLL pppLL ppppL pL pL pppLL ",
        "  pLLpL pLLpL pL pL pL pL pL pL ",
        "  pppL  pppLL pL pL pL pL pL pL ",
        "  pL    pL pL pLLpL pLLpL pLLpL ",
        "  pL    pL pL ppppL ppppL pppL  ",
        "                                ",
        "           LLLLL LLLLL          ",
        "           ttttL ttttL          ",
        "            tL   tL tL          ",
        "            tL   tL tL          ",
        "            tL   tLLtL          ",
        "            tL   ttttL          ",
    }),
    // PRE ("l", rows 3-7) and SENT ("s", rows 11-15), each under its "L" edge row.
    Art({
        "                                ",
        "                                ",
        "        LLLL  LLLL  LLLLL       ",
        "        lllLL lllLL llllL       ",
        "        lLLlL lLLlL lLLL        ",
        "        lllL  lllLL lllL        ",
        "        lL    lL lL lLLLL       ",
        "        lL    lL lL llllL       ",
        "                                ",
        "                                ",
        "     LLLLL LLLLL LL LL LLLLL    ",
        "     ssssL ssssL sLLsL ssssL    ",
        "     sLLLL sLLL  ssLsL  sL      ",
        "     ssssL sssL  sLssL  sL      ",
        "     LLLsL sLLLL sL sL  sL      ",
        "     ssssL ssssL sL sL  sL      ",
        "                                ",
        "                                ",
        "                                ",
        "                                ",
    }),
};
// clang-format on
