-- 定期処理: ジョブ・クラス、メンテナンス・ウィンドウ、プログラム、スケジュール、ジョブ、
-- チェーン、資格証明、ファイル・ウォッチャ、宛先とグループ。
-- 日時は時間帯付きで書く（どのマシンで作っても同じシード）。

CONNECT sys/sys;

BEGIN
  DBMS_SCHEDULER.CREATE_JOB_CLASS(
    job_class_name => 'TEA_BATCH_CLASS',
    logging_level  => DBMS_SCHEDULER.LOGGING_FULL,
    log_history    => 60,
    comments       => '夜間バッチ（ポイント再計算など）');
END;
/

-- 曜日ごとのメンテナンス・ウィンドウ: 平日は 22 時から 4 時間、週末は 6 時から 20 時間
BEGIN
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'MONDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=MON;BYHOUR=22;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 04:00:00' DAY TO SECOND, comments => '月曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'TUESDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=TUE;BYHOUR=22;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 04:00:00' DAY TO SECOND, comments => '火曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'WEDNESDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=WED;BYHOUR=22;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 04:00:00' DAY TO SECOND, comments => '水曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'THURSDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=THU;BYHOUR=22;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 04:00:00' DAY TO SECOND, comments => '木曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'FRIDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=FRI;BYHOUR=22;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 04:00:00' DAY TO SECOND, comments => '金曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'SATURDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=SAT;BYHOUR=6;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 20:00:00' DAY TO SECOND, comments => '土曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_WINDOW(window_name => 'SUNDAY_WINDOW', resource_plan => 'DEFAULT_MAINTENANCE_PLAN',
    start_date => TO_TIMESTAMP_TZ('2026-03-30 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=WEEKLY;BYDAY=SUN;BYHOUR=6;BYMINUTE=0;BYSECOND=0',
    duration => INTERVAL '0 20:00:00' DAY TO SECOND, comments => '日曜日のメンテナンス');
  DBMS_SCHEDULER.CREATE_GROUP(group_name => 'MAINTENANCE_WINDOW_GROUP', group_type => 'WINDOW',
    member => 'MONDAY_WINDOW,TUESDAY_WINDOW,WEDNESDAY_WINDOW,THURSDAY_WINDOW,FRIDAY_WINDOW,'
      || 'SATURDAY_WINDOW,SUNDAY_WINDOW',
    comments => 'メンテナンス・ウィンドウ');
END;
/

CONNECT teashop/teashop;

-- 顧客ポイントの再計算（引数 1 個: 顧客 ID）
BEGIN
  DBMS_SCHEDULER.CREATE_PROGRAM(
    program_name        => 'TEA_RECALC_PROG',
    program_type        => 'STORED_PROCEDURE',
    program_action      => 'TEASHOP.TEA_RECALC_POINTS',
    number_of_arguments => 1,
    comments            => '顧客ポイントの再計算');
  DBMS_SCHEDULER.DEFINE_PROGRAM_ARGUMENT(
    program_name      => 'TEA_RECALC_PROG',
    argument_position => 1,
    argument_name     => 'P_CUSTOMER_ID',
    argument_type     => 'NUMBER');
  DBMS_SCHEDULER.ENABLE('TEA_RECALC_PROG');
END;
/

-- 毎晩 2 時と、注文完了のメッセージ（キューのイベント）
BEGIN
  DBMS_SCHEDULER.CREATE_SCHEDULE(
    schedule_name   => 'TEA_NIGHTLY_SCHED',
    start_date      => TO_TIMESTAMP_TZ('2026-04-01 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    repeat_interval => 'FREQ=DAILY;BYHOUR=2',
    comments        => '毎晩 2 時');
  DBMS_SCHEDULER.CREATE_EVENT_SCHEDULE(
    schedule_name   => 'TEA_ORDER_DONE_SCHED',
    start_date      => TO_TIMESTAMP_TZ('2026-04-01 00:00:00 +09:00', 'YYYY-MM-DD HH24:MI:SS TZR'),
    event_condition => 'tab.user_data.event_type = ''ORDER_DONE''',
    queue_spec      => 'TEASHOP.TEA_ORDER_EVENT_Q',
    comments        => '注文完了のメッセージ');
END;
/

-- 注文完了ごとのポイント再計算（有効）と、カートの掃除（無効）
BEGIN
  DBMS_SCHEDULER.CREATE_JOB(
    job_name      => 'TEA_RECALC_JOB',
    program_name  => 'TEA_RECALC_PROG',
    schedule_name => 'TEA_ORDER_DONE_SCHED',
    job_class     => 'TEA_BATCH_CLASS',
    auto_drop     => FALSE,
    comments      => '注文完了時のポイント再計算');
  DBMS_SCHEDULER.SET_JOB_ARGUMENT_VALUE('TEA_RECALC_JOB', 1, '1');
  DBMS_SCHEDULER.ENABLE('TEA_RECALC_JOB');
  DBMS_SCHEDULER.CREATE_JOB(
    job_name      => 'TEA_PURGE_CART_JOB',
    job_type      => 'PLSQL_BLOCK',
    job_action    => 'DELETE FROM TEASHOP.TEA_CART_TMP; COMMIT;',
    schedule_name => 'TEA_NIGHTLY_SCHED',
    enabled       => FALSE,
    auto_drop     => FALSE,
    comments      => 'カートの一時データを消す');
END;
/

-- 月末処理のチェーン: 売上の締め → 集計の更新 → 報告
BEGIN
  DBMS_SCHEDULER.CREATE_PROGRAM('TEA_CLOSE_SALES_PROG', 'PLSQL_BLOCK',
    'DBMS_OUTPUT.PUT_LINE(''売上を締めました'');', enabled => TRUE, comments => '売上の締め');
  DBMS_SCHEDULER.CREATE_PROGRAM('TEA_REFRESH_PROG', 'PLSQL_BLOCK',
    'DBMS_OUTPUT.PUT_LINE(''集計を更新しました'');', enabled => TRUE, comments => '月次集計の更新');
  DBMS_SCHEDULER.CREATE_PROGRAM('TEA_REPORT_PROG', 'PLSQL_BLOCK',
    'DBMS_OUTPUT.PUT_LINE(''報告を作りました'');', enabled => TRUE, comments => '月次報告');
  DBMS_SCHEDULER.CREATE_CHAIN(chain_name => 'TEA_MONTH_END_CHAIN', comments => '月末処理');
  DBMS_SCHEDULER.DEFINE_CHAIN_STEP('TEA_MONTH_END_CHAIN', 'CLOSE_SALES', 'TEA_CLOSE_SALES_PROG');
  DBMS_SCHEDULER.DEFINE_CHAIN_STEP('TEA_MONTH_END_CHAIN', 'REFRESH_SUMMARY', 'TEA_REFRESH_PROG');
  DBMS_SCHEDULER.DEFINE_CHAIN_STEP('TEA_MONTH_END_CHAIN', 'SEND_REPORT', 'TEA_REPORT_PROG');
  DBMS_SCHEDULER.DEFINE_CHAIN_RULE('TEA_MONTH_END_CHAIN', 'TRUE', 'START CLOSE_SALES', 'START_RULE',
    '最初に売上を締める');
  DBMS_SCHEDULER.DEFINE_CHAIN_RULE('TEA_MONTH_END_CHAIN', 'CLOSE_SALES SUCCEEDED', 'START REFRESH_SUMMARY',
    'REFRESH_RULE', '締めが済んだら集計');
  DBMS_SCHEDULER.DEFINE_CHAIN_RULE('TEA_MONTH_END_CHAIN', 'REFRESH_SUMMARY COMPLETED', 'START SEND_REPORT',
    'REPORT_RULE', '集計のあとで報告');
  DBMS_SCHEDULER.DEFINE_CHAIN_RULE('TEA_MONTH_END_CHAIN', 'SEND_REPORT COMPLETED OR CLOSE_SALES FAILED',
    'END', 'END_RULE', '報告か締めの失敗で終わる');
  DBMS_SCHEDULER.ENABLE('TEA_MONTH_END_CHAIN');
END;
/

-- OS の資格証明、受注ファイルの監視、本社の宛先とそのグループ
BEGIN
  DBMS_SCHEDULER.CREATE_CREDENTIAL(
    credential_name => 'TEA_OS_CRED',
    username        => 'teabatch',
    password        => 'teabatch',
    comments        => 'バッチ用の OS ユーザー');
  DBMS_SCHEDULER.CREATE_FILE_WATCHER(
    file_watcher_name => 'TEA_ORDER_FILE_FW',
    directory_path    => '/u01/app/teashop/inbound',
    file_name         => 'order_*.csv',
    credential_name   => 'TEA_OS_CRED',
    min_file_size     => 1024,
    enabled           => FALSE,
    comments          => '店舗からの受注ファイル');
  DBMS_SCHEDULER.CREATE_DATABASE_DESTINATION(
    destination_name => 'TEA_HQ_DEST',
    agent            => 'TEA_HQ_AGENT',
    tns_name         => 'hq.teashop.example:1521/QSHQ',
    comments         => '本社のデータベース');
  DBMS_SCHEDULER.CREATE_GROUP(
    group_name => 'TEA_DEST_GROUP',
    group_type => 'DB_DEST',
    member     => 'LOCAL, TEA_OS_CRED@TEA_HQ_DEST',
    comments   => '本店と本社');
END;
/
