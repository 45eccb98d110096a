<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl" sourcelanguage="en">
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
        <translation>Użycie: kelvarn
Kopiuje, przenosi i usuwa pliki między dwoma katalogami, w oknie z dwoma
panelami, które otwierają się w katalogu, z którego go uruchomiono.

  -h, --help     Wyświetla tę pomoc i kończy działanie.
  -v, --version  Wyświetla wersję i kończy działanie.

Przyjmuje też opcje Qt, takie jak -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn potrzebuje sesji pulpitu, a nie udało się otworzyć ekranu.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>Kopiowanie %1</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>Przenoszenie %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Zamknij</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Anulowanie…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 z %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Zapisywanie ostatnich bajtów na dysk…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Za późno na anulowanie: kończenie rozpoczętej operacji…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Kopiuj</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Przenieś</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Usuń</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>Za&amp;kończ</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>lista napędów</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>lista katalogów</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>lista plików</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Godzina i data</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, lewy panel</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, prawy panel</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>Urządzenie nie jest gotowe!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>zmienił się podczas kopiowania</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>w miejscu docelowym jest teraz inny plik</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>dysk jest pełny</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>dysk jest tylko do odczytu</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>odmowa dostępu</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>napędu już nie ma</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>już go nie ma</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>w międzyczasie pojawił się plik o tej nazwie</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>dysk zgłosił błąd</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>plik jest za duży dla tego dysku</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>Plik %1 został skopiowany, ale nie udało się usunąć oryginału: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>Plik %1 nie został skopiowany: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>Plik %1 nie został przeniesiony: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>kopiowanie nieoczekiwanie się przerwało</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>Plik %1 mógł, ale nie musiał, zająć swojego miejsca w lokalizacji docelowej: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Było za późno na anulowanie: plik %1 został skopiowany, a zastąpiony przez niego plik przepadł.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Było za późno na anulowanie: plik %1 został skopiowany.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Było za późno na anulowanie: plik %1 został przeniesiony, a zastąpiony przez niego plik przepadł.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Było za późno na anulowanie: plik %1 został przeniesiony.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>napęd nie odpowiedział na czas</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>źródło i cel to ten sam plik</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>to nie jest zwykły plik</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>w miejscu docelowym jest katalog o tej nazwie</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>Plik %1 nie został usunięty: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>Plik %1 został przeniesiony, ale dysk nie potwierdził, że został zapisany: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>Plik %1 został skopiowany, ale dysk nie potwierdził, że został zapisany: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>Nowy plik jest nowszy.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>Istniejący plik jest nowszy.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Oba pliki zostały ostatnio zmodyfikowane w tym samym czasie.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Zastąpić plik?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Plik o nazwie „%1” już istnieje w %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Istniejący: %1
Nowy: %2
%3

Zastąpić go nowym?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Zastąp</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Pomiń</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 bajt</numerusform>
            <numerusform>%1 bajty</numerusform>
            <numerusform>%1 bajtów</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, zmodyfikowano %2</translation>
    </message>
</context>
</TS>
