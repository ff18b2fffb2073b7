#!/usr/bin/perl
# Dumps a table with Perl's XBase module, in the line format of
# dbfread_dump.py (live records first, then deleted ones).
use strict;
use warnings;
use XBase;

my $table = XBase->new(name => $ARGV[0], ignorememo => 0) or die XBase->errstr;
my @types = $table->field_types;
my (@live, @gone);
for my $i (0 .. $table->last_record) {
    my ($deleted, @values) = $table->get_record($i);
    die $table->errstr unless defined $deleted;
    my $line = '';
    for my $k (0 .. $#types) {
        my ($t, $v) = ($types[$k], $values[$k]);
        next if $t eq '0';
        if (!defined $v) { $line .= '|null'; next; }
        if ($t eq 'C' || $t eq 'M') {
            $v =~ s/ +$//;
            $line .= '|s:' . unpack('H*', $v);
        } elsif ($t eq 'N' || $t eq 'F') {
            $line .= '|' . ($v =~ /\S/ ? sprintf('n:%.4f', $v) : 'null');
        } elsif ($t eq 'D') {
            $line .= '|' . ($v =~ /\d{8}/ ? "d:$v" : 'null');
        } elsif ($t eq 'L') {
            $line .= '|l:' . ($v ? 'T' : 'F');
        } else {
            $line .= "|?$t";
        }
    }
    push @{ $deleted ? \@gone : \@live }, ($deleted ? 'D' : ' ') . $line;
}
print "$_\n" for @live, @gone;
