// The console's command lines: console_eval runs one line (echo, split into
// words, command table, reply on the console), console_runScript feeds the
// lines of a text file through it. Replies begin with "; " or "; Err: ".
//
// Results of console_eval: 0 done (also for an empty line), 1 command not in
// the table ("; Err: unknown command"), 2 syntax error ("; Err: syntax
// error": wrong word count, unknown sub-word, a number that is not a finite
// number, a line longer than 255 characters or of more than 79 words), 3
// comment (first word beginning with ';').
//
// Numbers in commands must be whole words that read as finite numbers
// ("1.5", "-2", "1e3"); "abc", "1x", "nan" and "inf" are syntax errors. The
// integer part of a number drops its fraction and must fit an int.
//
// The commands call the program's functions directly (recolouring, gravity,
// screenshots, renders). "scrn" and "scrnd" read the view: without one on
// screen they answer "; Err: screenshot not saved: there is no view on
// screen" ("; Err: depth.png not saved: ..." for "scrnd") and write nothing.
#pragma once

// Longest line console_eval takes, and the most words in one line.
constexpr int kConsoleLineMax = 255;
constexpr int kConsoleMaxWords = 79;
// Deepest nesting of scripts started by "run" from scripts.
constexpr int kMaxScriptDepth = 16;
// Most scripts one "run" starts in all, itself included: a script that runs
// itself twice would otherwise run 2^16 times before the depth stops it.
constexpr int kMaxScriptsPerRun = 1000;

int console_eval(const char* line);
// 0 when the file was read, 1 when it could not be opened ("; Err: file not
// found") or the nesting is too deep ("; Err: scripts nested too deeply").
// Lines longer than 255 characters are answered with the syntax error once,
// whole; "\r\n" line ends are taken like "\n".
int console_runScript(const char* path);

// The help topics: "help topic" prints the lines of topic; null for a topic
// without a text. *count receives the number of lines.
const char* const* console_helpTopic(const char* topic, int* count);
