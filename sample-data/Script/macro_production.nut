// Macro program helpers shared by the other macro scripts: words are written from an index that
// each helper returns advanced, and a program is closed with ECT_END before it runs.

// Writes one word at index; the next index.
function macroWord(index, word) {
    SQ.copyProgramMacro(word, index);
    return index + 1;
}

// A pause of hundredths of a second.
function macroWait(index, hundredths) {
    index = macroWord(index, ECT_MACRO_TIME_WAIT);
    return macroWord(index, hundredths);
}

// Closes the program and queues it ahead of the waiting events.
function macroRun(index) {
    macroWord(index, ECT_END);
    SQ.execProgramMacro();
}

// Closes the program and runs it at once.
function macroRunFast(index) {
    macroWord(index, ECT_END);
    SQ.execProgramMacroFast();
}

// A short staging: one pause, then the program runs.
function productionPause(hundredths) {
    macroRun(macroWait(0, hundredths));
}

function productionConceiveRecipe() {
    productionPause(60);
}

function productionReadBook(begin) {
    productionPause(begin ? 40 : 20);
}

function productionRest(kind) {
    productionPause(kind == 0 ? 100 : 50);
}
