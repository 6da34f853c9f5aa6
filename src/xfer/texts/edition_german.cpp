// The German edition's texts (code page 437: 0x81 ü, 0x84 ä, 0x9A Ü).
#include "xfer/texts/edition.h"

namespace xfer {

// Two literals are split right after an escape because a hex escape takes in every hex digit that
// follows: "\x9A" joined to "BERTR" would swallow the B and E, and "\x81" joined to "bertragen"
// the b and e. In "f\x81r" the r is no hex digit, so no split is needed. Any new text with an
// umlaut before a letter from a to f needs the same split.
const Edition kGermanEdition = {
    .programCredit = "xfer f\x81r das Board VEK-CPU 8088",
    .setUpCredit = "Schulungssystem VEK-CPU 8088",
    .setUpCreditColumn = 30,
    .title = "Programmpaket f\x81r VEK-CPU 8088",
    .portQuestion = "Welche serielle Schnittstelle w\x81nschen Sie  COM1=1 oder  COM2=2)",
    .baudPrompt = "Geben Sie die Baudrate ein",
    .transferButton =
        " \x9A"
        "BERTR",
    .longTransferTitle = "      \x9A B E R T R A G E N  ",
    .shortTransferTitle = "   \x9A B E R T R A G E N  ",
    .currentFileButton = "   Datei",
    .newFileButton = " Neue Datei",
    .filePrompt = "Geben Sie die Datei ein",
    .waitText = " Bitte warten",
    .notReadyText = "\r\nEmpf\x84nger nicht bereit ",
    .noAnswerText = "\n\r  Empf\x84nger meldet sich nicht",
    .readErrorText = "\r\nLesefehler in der Datei ",
    .progressText =
        "\r     %4ld Byte \x81"
        "bertragen",
    .acknowledgedText = "Empfang quittiert",
    .printPrompt = "\n\nWollen Sie die Daten ausdrucken, geben Sie j ein  ",
    .notRecordedText = "... %ld Byte gesendet, nicht aufgezeichnet",
    .printFailedText = "\r\nGer\x84tefehler beim Drucken:\r\n%d Schreibfehler",
    .fileManagerTitle = "D E R  D A T E I M A N A G E R ",
    .assembler = AssemblerButton::kTypedCommand,
};

}  // namespace xfer
