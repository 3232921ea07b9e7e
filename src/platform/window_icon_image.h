// The program's window icon: a lit two-lobed nucleus on a dark disc, 32 x 32
// pixels, compiled into the program as XPM text. Included by window_icon.cpp only.
#pragma once

// clang-format off
static const char* const windowIconXpm[] = {
"32 32 8 1",
"  c None",
". c #101830",
"a c #303030",
"b c #505050",
"c c #707070",
"d c #909090",
"e c #b0b0b0",
"f c #d0d0d0",
"            ........            ",
"         ..............         ",
"       ..................       ",
"      ....................      ",
"     ......................     ",
"    ........................    ",
"   ...............eeedc......   ",
"  ...............fffeedca.....  ",
"  ..............ffffeedca.....  ",
" ...............ffffeddcaa..... ",
" ...........dd..fffeedcbaa..... ",
" ........ffeeedceeeeddcbaa..... ",
".......fffffeeddeeeddcbaaa......",
"......efffffeedddddccbaaaa......",
"......ffffffeeddcccbbaaaa.......",
".....fffffffeeddcbaaaaaa........",
".....ffffffeeedccbaaa...........",
".....fffffeeeddcbbaaa...........",
".....efffeeeddccbaaaa...........",
".....eeeeeeddccbbaaaa...........",
" ....deeedddccbbaaaaa.......... ",
" ....cdddddccbbaaaaa........... ",
" .....ccccccbbaaaaaa........... ",
"  .....bcbbbbaaaaaa...........  ",
"  ......abaaaaaaaa............  ",
"   ......aaaaaaa.............   ",
"    ........................    ",
"     ......................     ",
"      ....................      ",
"       ..................       ",
"         ..............         ",
"            ........            "
};
// clang-format on
