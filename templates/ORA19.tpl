%%%検索
【 結合 】 二つの表の内部結合 { 表1 } { 表2 }
SELECT A.*, B.*
  FROM { 表1 } A
  JOIN { 表2 } B ON <結合条件>
【 外部結合 】 結合できない行も残す
SELECT A.*, B.*
  FROM { 表1 } A
  LEFT OUTER JOIN { 表2 } B ON <結合条件>
【 結合条件 】 結合の条件
   A.{ 列 } = B.{ 列 }
【 件数 】 行数を数える
SELECT COUNT(*) FROM { 表 }
【 上位N件 】 並べ替えた先頭の N 行
SELECT *
  FROM { 表 }
 ORDER BY { 列 } DESC
 FETCH FIRST { N } ROWS ONLY
【 グループ集計 】 グループごとの件数と合計
SELECT { 列1 }, COUNT(*), SUM({ 列2 })
  FROM { 表 }
 GROUP BY { 列1 }
HAVING COUNT(*) > { 件数 }
 ORDER BY { 列1 }
【 グループ内の順位 】 分析関数による順位
SELECT *
  FROM (SELECT T.*,
               ROW_NUMBER() OVER (PARTITION BY { 列1 } ORDER BY { 列2 } DESC) AS RN
          FROM { 表 } T)
 WHERE RN <= { N }
【 階層問い合わせ 】 親子関係をたどる
SELECT LEVEL, SYS_CONNECT_BY_PATH({ 名前列 }, '/') AS PATH
  FROM { 表 }
 START WITH { 親列 } IS NULL
CONNECT BY PRIOR { キー列 } = { 親列 }
 ORDER SIBLINGS BY { 名前列 }
%%%更新
【 MERGE 】 あれば更新、なければ挿入
MERGE INTO { 表 } T
USING { 元表 } S
   ON (T.{ キー列 } = S.{ キー列 })
 WHEN MATCHED THEN
      UPDATE SET T.{ 列 } = S.{ 列 }
 WHEN NOT MATCHED THEN
      INSERT ({ キー列 }, { 列 }) VALUES (S.{ キー列 }, S.{ 列 })
【 相関更新 】 別の表の値で更新
UPDATE { 表 } T
   SET T.{ 列 } = (SELECT S.{ 列 } FROM { 元表 } S WHERE S.{ キー列 } = T.{ キー列 })
 WHERE EXISTS (SELECT 1 FROM { 元表 } S WHERE S.{ キー列 } = T.{ キー列 })
%%%DDL
【 表の作成 】 CREATE TABLE
CREATE TABLE { 表 } (
  { キー列 } NUMBER(10) NOT NULL,
  { 列 }     VARCHAR2(100 CHAR),
  CONSTRAINT { 表 }_PK PRIMARY KEY ({ キー列 })
)
【 索引の作成 】 CREATE INDEX
CREATE INDEX { 索引 } ON { 表 } ({ 列 })
【 外部キーの追加 】 ALTER TABLE ... FOREIGN KEY
ALTER TABLE { 表 } ADD CONSTRAINT { 制約 }
  FOREIGN KEY ({ 列 }) REFERENCES { 親表 } ({ 親キー列 })
【 順序の作成 】 CREATE SEQUENCE
CREATE SEQUENCE { 順序 } START WITH 1 INCREMENT BY 1 NOCACHE
【 ビューの作成 】 CREATE VIEW
CREATE OR REPLACE VIEW { ビュー } AS
<結合>
%%%PL/SQL
【 無名ブロック 】 宣言部と例外処理のあるブロック
DECLARE
  { 変数 } NUMBER;
BEGIN
  NULL;
<例外処理>
END;
/
【 カーソルループ 】 問い合わせの行を順に処理する
BEGIN
  FOR R IN (SELECT * FROM { 表 }) LOOP
    DBMS_OUTPUT.PUT_LINE(R.{ 列 });
  END LOOP;
<例外処理>
END;
/
【 例外処理 】 例外の捕捉
EXCEPTION
  WHEN NO_DATA_FOUND THEN
    NULL;
  WHEN OTHERS THEN
    RAISE;
%%%ディクショナリ
【 列の一覧 】 表の列と型
SELECT COLUMN_ID, COLUMN_NAME, DATA_TYPE, DATA_LENGTH, DATA_PRECISION, DATA_SCALE, NULLABLE
  FROM ALL_TAB_COLUMNS
 WHERE OWNER = '{ 所有者 }'
   AND TABLE_NAME = '{ 表 }'
 ORDER BY COLUMN_ID
【 無効なオブジェクト 】 再コンパイルが必要なもの
SELECT OWNER, OBJECT_TYPE, OBJECT_NAME
  FROM ALL_OBJECTS
 WHERE STATUS = 'INVALID'
 ORDER BY OWNER, OBJECT_TYPE, OBJECT_NAME
【 制約の一覧 】 表の制約と列
SELECT C.CONSTRAINT_NAME, C.CONSTRAINT_TYPE, CC.COLUMN_NAME, CC.POSITION
  FROM ALL_CONSTRAINTS C
  JOIN ALL_CONS_COLUMNS CC
    ON CC.OWNER = C.OWNER AND CC.CONSTRAINT_NAME = C.CONSTRAINT_NAME
 WHERE C.OWNER = '{ 所有者 }'
   AND C.TABLE_NAME = '{ 表 }'
 ORDER BY C.CONSTRAINT_NAME, CC.POSITION
【 索引の列 】 表の索引と列
SELECT INDEX_NAME, COLUMN_POSITION, COLUMN_NAME, DESCEND
  FROM ALL_IND_COLUMNS
 WHERE TABLE_OWNER = '{ 所有者 }'
   AND TABLE_NAME = '{ 表 }'
 ORDER BY INDEX_NAME, COLUMN_POSITION
【 セッションの一覧 】 接続中のセッション
SELECT SID, SERIAL#, USERNAME, STATUS, MACHINE, PROGRAM
  FROM V$SESSION
 WHERE USERNAME IS NOT NULL
 ORDER BY USERNAME, SID
