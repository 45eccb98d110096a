<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it" sourcelanguage="en">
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
        <translation>Uso: kelvarn
Copia, sposta ed elimina file tra due cartelle, in una finestra a due
riquadri che si aprono entrambi sulla cartella da cui è stato avviato.

  -h, --help     Mostra questo aiuto ed esce.
  -v, --version  Mostra la versione ed esce.

Accetta anche le opzioni di Qt, come -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn ha bisogno di una sessione desktop e non è riuscito ad aprire uno schermo.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>Copia di %1 in corso</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>Spostamento di %1 in corso</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Chiudi</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annullamento…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 di %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Scrittura degli ultimi byte sul disco…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Troppo tardi per annullare: completamento di quanto avviato…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Copia</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Sposta</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Elimina</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>&amp;Esci</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>elenco delle unità</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>elenco delle cartelle</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>elenco dei file</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Ora e data</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, riquadro sinistro</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, riquadro destro</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>Il dispositivo non è pronto!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>è cambiato durante la copia</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>un altro file occupa ora la sua destinazione</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>il disco è pieno</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>il disco è in sola lettura</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>il permesso è stato negato</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>l’unità non è più presente</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>non è più presente</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>nel frattempo è comparso un file con quel nome</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>il disco ha segnalato un errore</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>il file è troppo grande per il disco</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 è stato copiato, ma non è stato possibile rimuovere l’originale: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 non è stato copiato: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 non è stato spostato: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>la copia si è interrotta inaspettatamente</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 potrebbe aver preso o no il suo posto nella destinazione: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Era troppo tardi per annullare: %1 è stato copiato, e il file che ha sostituito non c’è più.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Era troppo tardi per annullare: %1 è stato copiato.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Era troppo tardi per annullare: %1 è stato spostato, e il file che ha sostituito non c’è più.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Era troppo tardi per annullare: %1 è stato spostato.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>l’unità non ha risposto in tempo</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>l’origine e la destinazione sono lo stesso file</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>non è un file normale</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>una cartella con quel nome occupa la sua destinazione</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 non è stato eliminato: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 è stato spostato, ma il disco non ha confermato che il file sia scritto: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 è stato copiato, ma il disco non ha confermato che il file sia scritto: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>Il nuovo file è più recente.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>Il file esistente è più recente.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Entrambi i file sono stati modificati l’ultima volta nello stesso momento.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Sostituire il file?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Un file di nome «%1» esiste già in %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Esistente: %1
Nuovo: %2
%3

Sostituirlo con quello nuovo?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Sostituisci</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>Sa&amp;lta</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 byte</numerusform>
            <numerusform>%1 byte</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, modificato il %2</translation>
    </message>
</context>
</TS>
