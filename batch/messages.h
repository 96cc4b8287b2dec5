/*
 * Holds the fixed German texts of the interpreter as compile-time string views. The runner writes
 * them to the screen byte by byte, with no conversion, so letters past ASCII stand as code page
 * 437 escapes and do not depend on the encoding of this source.
 */
#pragma once
#include <array>
#include <string_view>

// What the batch interpreter says, in code page 437 (0x84 is ä, 0x81 ü,
// 0x94 ö, 0xE1 ß). Texts that name something end where the name goes.
namespace batch::msg {

constexpr std::string_view kUnknown = "Unbekannter Befehl oder Programm: ";
constexpr std::string_view kLabelMissing = "Diese Sprungmarke fehlt in der Stapeldatei: ";
constexpr std::string_view kBadLine = "Diese Zeile ist falsch aufgebaut: ";
constexpr std::string_view kSyntax = "Syntaxfehler";
constexpr std::string_view kNoEnvironmentSpace = "Kein Platz mehr im Umgebungsbereich";
// Shown without a line break, so the answer lands behind it. The letters named here have to match
// the keys BatchRunner::ask_break accepts.
constexpr std::string_view kBreakQuestion = "Soll die Stapeldatei hier enden (J/N)? ";
// The literal is split because a hex escape takes in every hex digit after it: the c of "cken"
// would become part of \x81.
constexpr std::string_view kPause = "Zum Weitermachen eine Taste dr\x81"
                                    "cken . . .";
constexpr std::string_view kFileMissing = "Diese Datei gibt es nicht: ";
constexpr std::string_view kBatchMissing = "Diese Stapeldatei gibt es nicht: ";
constexpr std::string_view kCannotWrite = "In diese Datei l\x84\xE1t sich nicht schreiben: ";
constexpr std::string_view kNoFolder = "Diesen Ordner gibt es nicht: ";
constexpr std::string_view kNoDrive = "Dieses Laufwerk gibt es nicht: ";
constexpr std::string_view kDriveNotReady = "Dieses Laufwerk ist nicht bereit: ";
constexpr std::string_view kNoMemory = "Zu wenig Speicher f\x81r das Programm: ";
constexpr std::string_view kCallsTooDeep = "Zu viele CALL ineinander, Schluss bei: ";
constexpr std::string_view kForInFor = "FOR kann nicht in einem FOR stehen.";
constexpr std::string_view kEchoOn = "ECHO ist eingeschaltet.";
constexpr std::string_view kEchoOff = "ECHO ist ausgeschaltet.";
constexpr std::string_view kSetBad = "SET braucht NAME=WERT: ";

// The size is written out: a line more does not compile without raising it, a line less leaves an
// empty one at the end.
constexpr std::array<std::string_view, 7> kUsage = {
    "STAPEL    f\x81hrt eine Stapeldatei aus",
    "",
    "Aufruf:   STAPEL DATEI[.BAT] [PARAMETER ...]",
    "",
    "Die Programme der Stapeldatei laufen nacheinander auf demselben PC.",
    "Ende mit dem ERRORLEVEL der Stapeldatei, 1 nach einem Fehler in ihr,",
    "255 nach Abbruch mit Strg+Untbr.",
};

} // namespace batch::msg
