%%%検索
【 結合 】 表の結合 { 表1 } { 表2 }
SELECT *
  FROM { 表1 } A
  JOIN { 表2 } B ON <結合条件>
【 結合条件 】 結合の条件
   A.{ 列 } = B.{ 列 }
【 件数 】 行数を数える
SELECT COUNT(*) FROM { 表 }
%%%DDL
【 表の作成 】 CREATE TABLE
CREATE TABLE { 表 } (
  ID NUMBER(10) NOT NULL,
  NAME VARCHAR2(100)
)
【 索引の作成 】 CREATE INDEX
CREATE INDEX { 索引 } ON { 表 } ({ 列 })
