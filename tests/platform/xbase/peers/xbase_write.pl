#!/usr/bin/perl
# Writes a dBase III table with its .dbt memo file through Perl's XBase
# module, for the engine to read: xbase_write.pl <path.dbf>.
use strict;
use warnings;
use XBase;

my $t = XBase->create(
    name           => $ARGV[0],
    field_names    => [qw(NAME NOTES WHEN OK AMT)],
    field_types    => [qw(C M D L N)],
    field_lengths  => [8, 10, 8, 1, 7],
    field_decimals => [0, 0, 0, 0, 2],
    version        => 3,
) or die XBase->errstr;
$t->set_record(0, "first", "x" x 700, "20240229", 1, -12.5) or die $t->errstr;
$t->set_record(1, "second", "", "", 0, 3) or die $t->errstr;
$t->set_record(2, "gone", "bye", "19991231", 1, 1) or die $t->errstr;
$t->delete_record(2) or die $t->errstr;
$t->close;
