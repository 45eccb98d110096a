<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr" sourcelanguage="en">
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
        <translation>Utilisation&#xa0;: kelvarn
Copie, déplace et supprime des fichiers entre deux dossiers, dans une fenêtre
à deux volets qui s’ouvrent tous deux sur le dossier d’où il a été lancé.

  -h, --help     Afficher cette aide et quitter.
  -v, --version  Afficher la version et quitter.

Il accepte aussi les options de Qt, comme -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn a besoin d’une session de bureau et n’a pas pu ouvrir d’affichage.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>Copie de %1</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>Déplacement de %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Fermer</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Annulation…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 sur %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Écriture des derniers octets sur le disque…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Trop tard pour annuler&#xa0;: achèvement de ce qui a été commencé…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Copier</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Déplacer</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Supprimer</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>&amp;Quitter</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>liste des lecteurs</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>liste des dossiers</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>liste des fichiers</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Heure et date</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, volet gauche</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, volet droit</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>Le périphérique n’est pas prêt&#x202f;!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>il a été modifié pendant la copie</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>un autre fichier occupe désormais sa destination</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>le disque est plein</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>le disque est en lecture seule</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>l’accès a été refusé</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>le lecteur n’est plus là</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>il n’est plus là</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>un fichier de ce nom est apparu entre-temps</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>le disque a signalé une erreur</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>le fichier est trop volumineux pour le disque</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 a été copié, mais l’original n’a pas pu être supprimé&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 n’a pas été copié&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 n’a pas été déplacé&#xa0;: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>la copie s’est arrêtée de façon inattendue</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 a peut-être pris sa place à la destination, peut-être pas&#xa0;: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Il était trop tard pour annuler&#xa0;: %1 a été copié, et le fichier qu’il a remplacé a disparu.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Il était trop tard pour annuler&#xa0;: %1 a été copié.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Il était trop tard pour annuler&#xa0;: %1 a été déplacé, et le fichier qu’il a remplacé a disparu.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Il était trop tard pour annuler&#xa0;: %1 a été déplacé.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>le lecteur n’a pas répondu à temps</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>la source et la destination sont le même fichier</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>ce n’est pas un fichier ordinaire</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>un dossier de ce nom occupe sa destination</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 n’a pas été supprimé&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 a été déplacé, mais le disque n’a pas confirmé que le fichier est écrit&#xa0;: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 a été copié, mais le disque n’a pas confirmé que le fichier est écrit&#xa0;: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>Le nouveau fichier est plus récent.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>Le fichier existant est plus récent.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Les deux fichiers ont été modifiés pour la dernière fois au même moment.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Remplacer le fichier&#x202f;?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Un fichier nommé «&#xa0;%1&#xa0;» existe déjà dans %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Existant&#xa0;: %1
Nouveau&#xa0;: %2
%3

Le remplacer par le nouveau&#x202f;?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Remplacer</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Ignorer</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 octet</numerusform>
            <numerusform>%1 octets</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, modifié le %2</translation>
    </message>
</context>
</TS>
