REM Reports of the tea shop: queries of every shape
REMARK they run against the sample schema

-- plain join with old-style outer join
SELECT o.order_id, o.order_date, c.customer_name, NVL(c.phone, 'n/a') AS phone
  FROM orders o, customers c
 WHERE o.customer_id = c.customer_id(+)
   AND o.order_date >= TO_DATE('2023-01-01', 'YYYY-MM-DD')
   AND o.status IN ('OPEN', 'SHIPPED', 'O''Neil''s')
 ORDER BY o.order_date DESC, c.customer_name;

/* ANSI joins, several kinds */
select l.line_no, p.product_name, l.quantity - -1 as qty_plus_one, l.quantity*l.unit_price total
from order_lines l
inner join products p on p.product_id = l.product_id
left outer join discounts d on d.product_id = p.product_id and d.valid_to > sysdate
right join warehouses w using (warehouse_id)
full outer join regions r on r.region_id = w.region_id
cross join dual
where l.line_no = l.quantity - -1 -- the minus minus case
and p.product_name like 'Sencha%' escape '\'
and l.unit_price between .5 and 5. and l.weight < 1e-5 or l.weight > 2.5E+3
;

SELECT /*+ INDEX(e emp_pk) */ e.empno, e.ename, e.mgr, LEVEL, SYS_CONNECT_BY_PATH(e.ename, '/') path
  FROM emp e
 START WITH e.mgr IS NULL
CONNECT BY NOCYCLE PRIOR e.empno = e.mgr
 ORDER SIBLINGS BY e.ename;

select e.deptno, listagg(e.ename, ', ') within group (order by e.ename) as names,
       count(*) over (partition by e.deptno) cnt,
       rank() over (partition by e.deptno order by e.sal desc nulls last) rnk,
       sum(e.sal) over (order by e.hiredate rows between unbounded preceding and current row) running,
       lag(e.sal, 1, 0) over (order by e.hiredate) prev_sal,
       percentile_cont(0.5) within group (order by e.sal) median_sal
  from emp e
 where e.mgr = :mgr_id and e.job <> 'CLERK' and e.comm != 0 and e.sal ^= 1 and e.sal ~= 2
 group by e.deptno, e.sal, e.hiredate, e.ename
having count(*) > 1 and max(e.sal) <= 5000
 order by 1, 2 desc;

WITH dept_totals AS (
    SELECT deptno, SUM(sal) AS total_sal -- per department
      FROM emp
     GROUP BY deptno
), avg_total AS (SELECT AVG(total_sal) avg_sal FROM dept_totals)
SELECT d.dname, t.total_sal,
       CASE WHEN t.total_sal > a.avg_sal THEN 'above' WHEN t.total_sal = a.avg_sal THEN 'equal' ELSE 'below' END AS band,
       CASE d.loc WHEN 'NEW YORK' THEN q'[it's NY]' WHEN 'DALLAS' THEN q'{Texas "TX"}' ELSE q'<other>' END loc_text
  FROM dept d JOIN dept_totals t ON t.deptno = d.deptno CROSS JOIN avg_total a
 WHERE EXISTS (SELECT 1 FROM emp x WHERE x.deptno = d.deptno AND x.sal > (SELECT AVG(sal) FROM emp))
   AND d.deptno NOT IN (SELECT deptno FROM closed_depts WHERE deptno IS NOT NULL)
 UNION ALL
SELECT 'none', 0, 'below', N'なし' FROM dual
 MINUS
SELECT "Dept ""Name""", 0, 'x', nq'!quoted!' FROM "Odd ""Table"""
INTERSECT SELECT dname, 1, 'y', 'z' FROM dept@remote_link;

select * from (select t.*, rownum rn from (select * from orders order by order_date) t where rownum <= :hi) where rn > :lo;

select xmlelement("Order", xmlattributes(o.order_id as "id"), o.note) from orders o
where regexp_like(o.note, '^[A-Z]{2}-\d+$') and o.amount ** 2 > 100 and o.total||'' = '0'
fetch first 10 rows only;

select 社員番号, 氏名 from 社員 where 部署 = '営業' and 入社日 > date '2020-04-01' and ts < timestamp '2024-01-01 00:00:00';

SELECT a.col1 c1, b.col2 FROM emp a, dept b WHERE a.deptno = b.deptno ORDER BY c1 DESC;
SELECT COUNT(*) FROM t;
SELECT NVL(a,0) x FROM t WHERE f(1, 2) = g('a,b', 'c') AND x IN (1, 2, 3);
select a from t where b in (select c from u) and d = any (select e from v) and f > all (1, 2);
select * from t1 left join t2 on t1.k = t2.k left join t3 on t3.k = t2.k;
select 1 from dual where 1=1 and 2<>3 and 4>=4 and 5<=6 and 'a'||'b'='ab' and -1 = - 1 and +1=1;
select &col, &&tab..name, '&not_a_var' from &&owner..&table where id = &1;
select e.* from emp e where e.hiredate > sysdate - interval '7' day for update of e.sal nowait;
select case when a is null then 0 when a between 1 and 10 then 1 else 2 end from t;
select decode(status, 'A', 'Active', 'I', 'Inactive', 'Unknown') from t group by rollup(a, b), cube(c);
select /* comment before the list */ a, /* between items */ b -- after b
, c /* before from */ from /* in from */ t /* after t */ where /* in where */ x = 1 -- trailing
and y = 2 /* block at the end */;
