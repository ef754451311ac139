# Writes OUTPUT: for every function that LIBRARY exports whose name starts with PREFIX, an
# assembler stand-in of the same name that jumps through a slot. A slot first points at a stub
# that loads the library, puts the real function into the slot and goes on to it with the
# caller's registers untouched, so the stand-ins need to know nothing of the functions'
# parameters. TAG names the generated symbols; PURPOSE says in the load failure's message what
# needs the library. MISSING names a source file that defines, for some of the functions, what
# answers in their place when the library cannot be loaded: `vantor_missing_<function>` with the
# function's own signature (see lazylink.h).
cmake_policy(SET CMP0057 NEW) # if(IN_LIST)
execute_process(COMMAND ${NM} -D --defined-only ${LIBRARY} OUTPUT_VARIABLE symbols
                RESULT_VARIABLE failed)
if(failed)
    message(FATAL_ERROR "${NM} could not read ${LIBRARY}")
endif()
execute_process(COMMAND ${OBJDUMP} -p ${LIBRARY} OUTPUT_VARIABLE header)
string(REGEX MATCH "SONAME +([^\n ]+)" _ "${header}")
set(soname ${CMAKE_MATCH_1})
if(NOT soname)
    message(FATAL_ERROR "${LIBRARY} names no SONAME")
endif()

string(REGEX MATCHALL "[0-9a-f]+ T (${PREFIX}[A-Za-z0-9_]*)" lines "${symbols}")
set(names "")
foreach(line ${lines})
    string(REGEX REPLACE "^[0-9a-f]+ T " "" name "${line}")
    list(APPEND names ${name})
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
list(LENGTH names count)

file(READ ${MISSING} missing_source)
string(REGEX MATCHALL "vantor_missing_[A-Za-z0-9_]+" declared "${missing_source}")
list(TRANSFORM declared REPLACE "^vantor_missing_" "")

set(asm "")
set(slots "")
set(table "")
set(missing "")
set(missing_declarations "")
set(index 0)
foreach(name ${names})
    string(APPEND asm "    .globl ${name}\n    .type ${name}, @function\n${name}:\n"
                      "    jmp *vantor_${TAG}_slots+${index}*8(%rip)\n    .size ${name}, .-${name}\n"
                      "vantor_${TAG}_stub_${index}:\n    pushq $${index}\n"
                      "    jmp vantor_${TAG}_first_call\n")
    string(APPEND slots "    .quad vantor_${TAG}_stub_${index}\n")
    string(APPEND table "    \"${name}\",\n")
    if(name IN_LIST declared)
        string(APPEND missing_declarations "void vantor_missing_${name}();\n")
        string(APPEND missing "    reinterpret_cast<void*>(&vantor_missing_${name}),\n")
    else()
        string(APPEND missing "    nullptr,\n")
    endif()
    math(EXPR index "${index} + 1")
endforeach()

file(WRITE ${OUTPUT} "// Made by standins.cmake from ${LIBRARY}; do not edit.
#include \"lazylink.h\"

extern \"C\" {
// Defined in ${MISSING}.
${missing_declarations}}

namespace {
const char* const names[] = {
${table}};
void* const missing[] = {
${missing}};
}

extern \"C\" {
// Filled by the assembler below: each slot starts at its stub.
extern void* vantor_${TAG}_slots[];

// Called by a stand-in's first call with the function's number.
void* vantor_${TAG}_resolve(std::size_t index) {
    static vantor::lazylink::Library library{\"${soname}\", \"${PURPOSE}\", names,
                                             vantor_${TAG}_slots, missing, ${count}};
    return vantor::lazylink::Resolve(library, index);
}
}

asm(R\"(
    .data
    .p2align 3
    .globl vantor_${TAG}_slots
vantor_${TAG}_slots:
${slots}
    .text
    .p2align 4
${asm}
// The first call of any function: keep the argument registers (also the vector ones and %al of
// a variadic call), ask for the real function, restore them and jump there.
vantor_${TAG}_first_call:
    pushq %rdi
    pushq %rsi
    pushq %rdx
    pushq %rcx
    pushq %r8
    pushq %r9
    pushq %rax
    subq $136, %rsp
    movdqu %xmm0, 0(%rsp)
    movdqu %xmm1, 16(%rsp)
    movdqu %xmm2, 32(%rsp)
    movdqu %xmm3, 48(%rsp)
    movdqu %xmm4, 64(%rsp)
    movdqu %xmm5, 80(%rsp)
    movdqu %xmm6, 96(%rsp)
    movdqu %xmm7, 112(%rsp)
    movq 192(%rsp), %rdi
    call vantor_${TAG}_resolve@PLT
    movq %rax, %r11
    movdqu 0(%rsp), %xmm0
    movdqu 16(%rsp), %xmm1
    movdqu 32(%rsp), %xmm2
    movdqu 48(%rsp), %xmm3
    movdqu 64(%rsp), %xmm4
    movdqu 80(%rsp), %xmm5
    movdqu 96(%rsp), %xmm6
    movdqu 112(%rsp), %xmm7
    addq $136, %rsp
    popq %rax
    popq %r9
    popq %r8
    popq %rcx
    popq %rdx
    popq %rsi
    popq %rdi
    addq $8, %rsp
    jmp *%r11
)\");
")
