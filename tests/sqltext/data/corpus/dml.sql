-- DML with literals, binds and comments in every place
INSERT INTO customers (customer_id, customer_name, note, created)
VALUES (customer_seq.NEXTVAL, 'O''Neil & Sons', q'[it's "fine"]', SYSDATE);

insert into audit_log values (:id, :user, 'said "hi"', N'日本語', 1e-5, .5, 5., -1, - -2);

insert all
  into a (x) values (1)
  into b (y) values ('two')
select * from dual;

UPDATE products p
   SET p.price = p.price * 1.1, p.name = 'A''B', p."Label" = "A""B".col, p.note = q'(x's)'
 WHERE p.category = 'TEA' -- only tea
   AND p.price - -1 > 10
   AND NOT EXISTS (SELECT 1 FROM discontinued d WHERE d.product_id = p.product_id);

update emp set (sal, comm) = (select avg(sal), max(comm) from emp where deptno = 10) where empno = 7369;

update t set a = case when b >= 1 then 'x' else 'y' end, c = nvl(d, 0) where e = 1 returning a into :out_a;

DELETE FROM order_lines ol
 WHERE ol.order_id IN (SELECT o.order_id FROM orders o WHERE o.status = 'CANCELLED')
   AND ol.created < ADD_MONTHS(TRUNC(SYSDATE, 'MM'), -12);

delete from t where rowid in (select rid from (select rowid rid, row_number() over (partition by k order by rowid) rn from t) where rn > 1);

MERGE INTO stock s
USING (SELECT product_id, SUM(quantity) qty FROM deliveries WHERE delivered = 'Y' GROUP BY product_id) d
   ON (s.product_id = d.product_id)
 WHEN MATCHED THEN UPDATE SET s.quantity = s.quantity + d.qty, s.updated = SYSDATE
      DELETE WHERE s.quantity = 0
 WHEN NOT MATCHED THEN INSERT (product_id, quantity, updated) VALUES (d.product_id, d.qty, SYSDATE);

merge into t using dual on (t.id = :id) when matched then update set t.v = :v when not matched then insert (id, v) values (:id, :v);

lock table emp in exclusive mode nowait;
commit;
rollback to savepoint before_load;
