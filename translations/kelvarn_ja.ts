<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ja" sourcelanguage="en">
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
        <translation>使い方：kelvarn
2 つのフォルダー間でファイルをコピー、移動、削除します。ウィンドウには
2 つのペインがあり、どちらも起動したフォルダーを開きます。

  -h, --help     このヘルプを表示して終了します。
  -v, --version  バージョンを表示して終了します。

-platform などの Qt のオプションも使えます。
</translation>
    </message>
    <message>
        <source>Kelvarn needs a desktop session, and could not open a display.
</source>
        <translation>Kelvarn にはデスクトップセッションが必要ですが、ディスプレイを開けませんでした。
</translation>
    </message>
</context>
<context>
    <name>ProgressDialog</name>
    <message>
        <source>Copying %1</source>
        <translation>%1 をコピー中</translation>
    </message>
    <message>
        <source>Moving %1</source>
        <translation>%1 を移動中</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>キャンセル</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>閉じる</translation>
    </message>
    <message>
        <source>Cancelling...</source>
        <translation>キャンセル中…</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>%1 / %2</translation>
    </message>
    <message>
        <source>Writing the last bytes to the disk...</source>
        <translation>最後のデータをディスクに書き込んでいます…</translation>
    </message>
    <message>
        <source>Too late to cancel: finishing what was begun...</source>
        <translation>キャンセルするには遅すぎます：開始した処理を完了しています…</translation>
    </message>
</context>
<context>
    <name>layout</name>
    <message>
        <source>Copy</source>
        <comment>verb, button: copies the selected file into the other pane&apos;s directory</comment>
        <translation>コピー</translation>
    </message>
    <message>
        <source>Move</source>
        <comment>verb, button: moves the selected file into the other pane&apos;s directory</comment>
        <translation>移動</translation>
    </message>
    <message>
        <source>Erase</source>
        <comment>verb, button: deletes the selected file</comment>
        <translation>削除</translation>
    </message>
    <message>
        <source>E&amp;xit</source>
        <comment>button: ends the program; &amp; marks the access key</comment>
        <translation>終了(&amp;X)</translation>
    </message>
    <message>
        <source>drive list</source>
        <translation>ドライブ一覧</translation>
    </message>
    <message>
        <source>directory list</source>
        <translation>フォルダー一覧</translation>
    </message>
    <message>
        <source>file list</source>
        <translation>ファイル一覧</translation>
    </message>
    <message>
        <source>Time and date</source>
        <translation>時刻と日付</translation>
    </message>
    <message>
        <source>Left pane %1</source>
        <extracomment>What a screen reader says for a control of the left pane: %1 is its caption or kind.</extracomment>
        <translation>左ペインの%1</translation>
    </message>
    <message>
        <source>Right pane %1</source>
        <extracomment>What a screen reader says for a control of the right pane: %1 is its caption or kind.</extracomment>
        <translation>右ペインの%1</translation>
    </message>
</context>
<context>
    <name>navigation</name>
    <message>
        <source>Device Is Not Ready!</source>
        <translation>デバイスの準備ができていません！</translation>
    </message>
</context>
<context>
    <name>transfer::Failure</name>
    <message>
        <source>it changed while it was being copied</source>
        <translation>コピー中に変更されました</translation>
    </message>
    <message>
        <source>another file now stands where it was to go</source>
        <translation>移動先に別のファイルが置かれました</translation>
    </message>
    <message>
        <source>the disk is full</source>
        <translation>ディスクがいっぱいです</translation>
    </message>
    <message>
        <source>the disk is read-only</source>
        <translation>ディスクは読み取り専用です</translation>
    </message>
    <message>
        <source>permission was denied</source>
        <translation>アクセスが拒否されました</translation>
    </message>
    <message>
        <source>the drive is no longer there</source>
        <translation>ドライブが見つかりません</translation>
    </message>
    <message>
        <source>it is no longer there</source>
        <translation>ファイルが見つかりません</translation>
    </message>
    <message>
        <source>a file of that name appeared meanwhile</source>
        <translation>その間に同じ名前のファイルが作成されました</translation>
    </message>
    <message>
        <source>the disk reported an error</source>
        <translation>ディスクがエラーを報告しました</translation>
    </message>
    <message>
        <source>the file is too large for the disk</source>
        <translation>ファイルがディスクに対して大きすぎます</translation>
    </message>
    <message>
        <source>%1 was copied, but the original could not be removed: %2.</source>
        <translation>%1 はコピーされましたが、元のファイルを削除できませんでした：%2。</translation>
    </message>
    <message>
        <source>%1 was not copied: %2.</source>
        <translation>%1 はコピーされませんでした：%2。</translation>
    </message>
    <message>
        <source>%1 was not moved: %2.</source>
        <translation>%1 は移動されませんでした：%2。</translation>
    </message>
    <message>
        <source>the copy stopped unexpectedly</source>
        <translation>コピーが予期せず停止しました</translation>
    </message>
    <message>
        <source>%1 may or may not have taken its place at the target: %2.</source>
        <translation>%1 が移動先に置かれたかどうかはわかりません：%2。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied, and the file it replaced is gone.</source>
        <translation>キャンセルするには遅すぎました：%1 はコピーされ、置き換えられたファイルは失われました。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was copied.</source>
        <translation>キャンセルするには遅すぎました：%1 はコピーされました。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved, and the file it replaced is gone.</source>
        <translation>キャンセルするには遅すぎました：%1 は移動され、置き換えられたファイルは失われました。</translation>
    </message>
    <message>
        <source>It was too late to cancel: %1 was moved.</source>
        <translation>キャンセルするには遅すぎました：%1 は移動されました。</translation>
    </message>
    <message>
        <source>the drive did not answer in time</source>
        <translation>ドライブが時間内に応答しませんでした</translation>
    </message>
    <message>
        <source>the source and the target are the same file</source>
        <translation>コピー元とコピー先が同じファイルです</translation>
    </message>
    <message>
        <source>it is not a regular file</source>
        <translation>通常のファイルではありません</translation>
    </message>
    <message>
        <source>a directory of that name stands where it was to go</source>
        <translation>移動先に同じ名前のフォルダーがあります</translation>
    </message>
    <message>
        <source>%1 was not erased: %2.</source>
        <translation>%1 は削除されませんでした：%2。</translation>
    </message>
    <message>
        <source>%1 was moved, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 は移動されましたが、書き込まれたことをディスクが確認しませんでした：%2。</translation>
    </message>
    <message>
        <source>%1 was copied, but the disk did not confirm that it is written: %2.</source>
        <translation>%1 はコピーされましたが、書き込まれたことをディスクが確認しませんでした：%2。</translation>
    </message>
</context>
<context>
    <name>transfer::ReplaceQuestion</name>
    <message>
        <source>The new file is newer.</source>
        <translation>新しいファイルの方が新しいです。</translation>
    </message>
    <message>
        <source>The existing file is newer.</source>
        <translation>既存のファイルの方が新しいです。</translation>
    </message>
    <message>
        <source>Both files were last modified at the same time.</source>
        <translation>両方のファイルの最終更新日時は同じです。</translation>
    </message>
    <message>
        <source>Replace file?</source>
        <translation>ファイルを置き換えますか？</translation>
    </message>
    <message>
        <source>A file named &quot;%1&quot; already exists in %2.</source>
        <translation>「%1」という名前のファイルは %2 に既に存在します。</translation>
    </message>
    <message>
        <source>Existing: %1
New: %2
%3

Replace it with the new one?</source>
        <translation>既存：%1
新規：%2
%3

新しいファイルで置き換えますか？</translation>
    </message>
    <message>
        <source>&amp;Replace</source>
        <translation>置き換え(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Skip</source>
        <translation>スキップ(&amp;S)</translation>
    </message>
    <message numerus="yes">
        <source>%1 byte(s)</source>
        <translation>
            <numerusform>%1 バイト</numerusform>
        </translation>
    </message>
    <message>
        <source>%1, modified %2</source>
        <translation>%1、更新日時 %2</translation>
    </message>
</context>
</TS>
