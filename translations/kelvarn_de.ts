<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de" sourcelanguage="en">
<context>
    <name>CommandLine</name>
    <message>
        <source>Usage: kelvarn
Copies, moves and erases files between two directories, in a window of two
panes that both open on the directory it was started from.

  -h, --help     Show this help and exit.
  -v, --version  Show the version and exit.

It also takes the options of Qt, such as -platform.
</source>
        <translation>Aufruf: kelvarn
Kopiert, verschiebt und löscht Dateien zwischen zwei Ordnern, in einem Fenster
mit zwei Bereichen, die beide den Ordner zeigen, aus dem es gestartet wurde.

  -h, --help     Diese Hilfe anzeigen und beenden.
  -v, --version  Die Version anzeigen und beenden.

Es nimmt auch die Optionen von Qt an, etwa -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn braucht eine Desktop-Sitzung und konnte keine Anzeige öffnen.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>%1 wird kopiert</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>%1 wird verschoben</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Schließen</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Wird abgebrochen …</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 von %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Die letzten Bytes werden auf den Datenträger geschrieben …</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Zu spät zum Abbrechen: Begonnenes wird zu Ende geführt …</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Kopieren</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Verschieben</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Löschen</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>&amp;Beenden</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>Laufwerksliste</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>Ordnerliste</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>Dateiliste</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Uhrzeit und Datum</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1 im linken Bereich</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1 im rechten Bereich</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>Gerät ist nicht bereit!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>sie wurde während des Kopierens geändert</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>an ihrem Ziel steht jetzt eine andere Datei</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>der Datenträger ist voll</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>der Datenträger ist schreibgeschützt</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>der Zugriff wurde verweigert</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>das Laufwerk ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>sie ist nicht mehr vorhanden</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>inzwischen ist eine Datei dieses Namens entstanden</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>der Datenträger hat einen Fehler gemeldet</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>die Datei ist zu groß für den Datenträger</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 wurde kopiert, aber das Original konnte nicht entfernt werden: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 wurde nicht kopiert: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 wurde nicht verschoben: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>das Kopieren brach unerwartet ab</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 steht am Ziel vielleicht schon an seinem Platz, vielleicht nicht: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Es war zu spät zum Abbrechen: %1 wurde kopiert, und die ersetzte Datei ist fort.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Es war zu spät zum Abbrechen: %1 wurde kopiert.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Es war zu spät zum Abbrechen: %1 wurde verschoben, und die ersetzte Datei ist fort.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Es war zu spät zum Abbrechen: %1 wurde verschoben.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>das Laufwerk hat nicht rechtzeitig geantwortet</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>Quelle und Ziel sind dieselbe Datei</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>sie ist keine gewöhnliche Datei</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>an ihrem Ziel steht ein Ordner dieses Namens</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 wurde nicht gelöscht: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 wurde verschoben, aber der Datenträger hat nicht bestätigt, dass die Datei geschrieben ist: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 wurde kopiert, aber der Datenträger hat nicht bestätigt, dass die Datei geschrieben ist: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>Die neue Datei ist neuer.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>Die vorhandene Datei ist neuer.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Beide Dateien wurden zuletzt zur selben Zeit geändert.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Datei ersetzen?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Eine Datei namens „%1“ ist in %2 bereits vorhanden.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Vorhanden: %1
Neu: %2
%3

Durch die neue Datei ersetzen?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Ersetzen</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Ü&amp;berspringen</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 Byte</numerusform>
            <numerusform>%1 Bytes</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, geändert am %2</translation>
    </message>
</context>
</TS>
