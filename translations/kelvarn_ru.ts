<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru" sourcelanguage="en">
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
        <translation>Использование: kelvarn
Копирует, перемещает и удаляет файлы между двумя папками в окне из двух
панелей, которые открываются в папке, из которой программа запущена.

  -h, --help     Показать эту справку и выйти.
  -v, --version  Показать версию и выйти.

Также принимает параметры Qt, например -platform.
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn требуется сеанс рабочего стола, но открыть дисплей не удалось.
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>Копирование %1</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>Перемещение %1</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>Закрыть</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>Отмена операции…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 из %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>Запись последних байтов на диск…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>Отменять уже поздно: завершается начатое…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>Копировать</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>Переместить</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>Удалить</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>В&amp;ыход</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>список дисков</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>список папок</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>список файлов</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>Время и дата</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>%1, левая панель</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>%1, правая панель</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>Устройство не готово!</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>он изменился во время копирования</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>на месте назначения теперь другой файл</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>диск заполнен</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>диск доступен только для чтения</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>доступ запрещён</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>накопитель больше не подключён</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>его больше нет</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>тем временем появился файл с таким именем</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>диск сообщил об ошибке</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>файл слишком велик для этого диска</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>Файл %1 скопирован, но исходный файл не удалось удалить: %2.</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>Файл %1 не скопирован: %2.</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>Файл %1 не перемещён: %2.</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>копирование неожиданно прервалось</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>Файл %1, возможно, уже занял своё место в папке назначения, а возможно, и нет: %2.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>Отменять было поздно: файл %1 скопирован, а заменённого им файла больше нет.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>Отменять было поздно: файл %1 скопирован.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>Отменять было поздно: файл %1 перемещён, а заменённого им файла больше нет.</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>Отменять было поздно: файл %1 перемещён.</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>накопитель не ответил вовремя</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>источник и назначение — один и тот же файл</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>это не обычный файл</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>на месте назначения находится папка с таким именем</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>Файл %1 не удалён: %2.</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>Файл %1 перемещён, но диск не подтвердил, что он записан: %2.</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>Файл %1 скопирован, но диск не подтвердил, что он записан: %2.</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>Новый файл новее.</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>Существующий файл новее.</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>Оба файла в последний раз изменены в одно и то же время.</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>Заменить файл?</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>Файл с именем «%1» уже существует в %2.</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>Существующий: %1
Новый: %2
%3

Заменить его новым?</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>&amp;Заменить</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>&amp;Пропустить</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 байт</numerusform>
            <numerusform>%1 байта</numerusform>
            <numerusform>%1 байт</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1, изменён %2</translation>
    </message>
</context>
</TS>
