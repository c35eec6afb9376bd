/*
 * Hands out the font bytes that the assembler places between two labels in read-only data; the
 * distance between the labels is the size. Without KERBSIDE_BUILTIN_FONT_FILE the result is a null
 * pointer and size 0.
 */
#include "engine/render/builtin_font.hpp"

#ifdef KERBSIDE_BUILTIN_FONT_FILE
// The assembler copies the file's bytes in, which costs the compiler nothing.
asm(".section .rodata\n"
    ".balign 16\n"
    ".global kb_builtin_font_begin\n"
    ".hidden kb_builtin_font_begin\n"
    "kb_builtin_font_begin:\n"
    ".incbin \"" KERBSIDE_BUILTIN_FONT_FILE
    "\"\n"
    ".global kb_builtin_font_end\n"
    ".hidden kb_builtin_font_end\n"
    "kb_builtin_font_end:\n"
    ".previous\n");
// Declared as arrays, so the names stand for the labels' addresses.
extern "C" const unsigned char kb_builtin_font_begin[];
extern "C" const unsigned char kb_builtin_font_end[];
#endif

namespace kb {

BuiltinFont builtinFont() {
#ifdef KERBSIDE_BUILTIN_FONT_FILE
    return {kb_builtin_font_begin, static_cast<std::size_t>(kb_builtin_font_end - kb_builtin_font_begin)};
#else
    return {};
#endif
}

}  // namespace kb
