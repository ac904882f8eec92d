#!/usr/bin/perl
# Writes the COMMANDS section of prtutil's man page, a help2man include, from each command's own --help:
# every command and group below the top level, with its usage line, description, arguments and options.
# Usage: prtutil-commands.pl PRTUTIL >commands.h2m
use strict;
use warnings;

my $prtutil = shift or die "usage: prtutil-commands.pl PRTUTIL\n";
my $column  = 30;    # where the command-line library starts a description

sub help_of {
    open(my $fh, '-|', $prtutil, @_, '--help') or die "cannot run $prtutil: $!\n";
    local $/;
    my $text = <$fh>;
    close $fh or die "$prtutil @_ --help failed\n";
    return $text;
}

# Text as roff: backslashes kept, no line taken for a request, and the typographic characters of the help
# as roff names, so that the page reads the same in any locale.
sub roff {
    my ($text) = @_;
    $text =~ s/\\/\\e/g;
    $text =~ s/^([.'])/\\&$1/mg;
    $text =~ s/\xe2\x80\xa6/.../g;         # ellipsis
    $text =~ s/\xc3\x97/\\(mu/g;          # multiplication sign
    $text =~ s/\xe2\x80\x93/\\(en/g;      # en dash
    $text =~ s/\xe2\x80\x94/\\(em/g;      # em dash
    return $text;
}

# A command-line fragment: hyphens as minus signs, so the options can be searched and pasted.
sub roff_words {
    my $text = roff(shift);
    $text =~ s/-/\\-/g;
    return $text;
}

# Splits one --help text into its description, usage and the entries of each section ("Options",
# "Positionals", "Subcommands"): [head, description] pairs.
sub parse_help {
    my @lines = split /\n/, shift;
    my (%help, $section);
    $help{description} = [];
    my $blank = ' ' x $column;
    for (my $i = 0; $i < @lines; ++$i) {
        my $line = $lines[$i];
        if ($line =~ /^Usage: (.*)$/) {
            $help{usage} = $1;
            $section = '';
        } elsif (!defined $section) {
            push @{ $help{description} }, $line if $line ne '';
        } elsif ($line =~ /^(\w+):$/) {
            $section = $1;
            $help{$section} = [];
        } elsif ($section && $line =~ /^\Q$blank\E\s*(\S.*)$/) {
            my $entries = $help{$section};
            $entries->[-1][1] .= ($entries->[-1][1] eq '' ? '' : "\n") . $1 if @$entries;
        } elsif ($section && $line =~ /^  \S/) {
            my $next = $i + 1 < @lines ? $lines[$i + 1] : '';
            my $continued = index($next, $blank) == 0 && $next =~ /\S/;
            my ($head, $text);
            # A head too wide for the column stands alone with its description on the next line; a
            # narrower one is padded to the column and followed by the description.
            if (length($line) > $column && substr($line, $column - 1, 1) eq ' '
                && !($continued && substr($line, $column - 2, 1) ne ' ')) {
                ($head, $text) = (substr($line, 2, $column - 2), substr($line, $column));
            } else {
                ($head, $text) = (substr($line, 2), '');
            }
            $head =~ s/\s+$//;
            push @{ $help{$section} }, [$head, $text];
        }
    }
    return \%help;
}

sub entries {
    my ($entries) = @_;
    my $out = '';
    for my $entry (@$entries) {
        my ($head, $text) = @$entry;
        next if $head =~ /^-h,--help$/;
        my ($name, $rest) = $head =~ /^(\S+)\s*(.*)$/;
        $out .= ".TP\n\\fB" . roff_words($name) . "\\fR" . ($rest eq '' ? '' : ' ' . roff_words($rest)) . "\n";
        $out .= roff($text) . "\n";
    }
    return $out;
}

sub command {
    my @path = @_;
    my $help = parse_help(help_of(@path));
    my $out  = '';
    if (@path) {
        $out .= '.SS "' . roff_words($help->{usage} // "prtutil @path") . "\"\n";
        $out .= roff(join("\n", @{ $help->{description} })) . "\n" if @{ $help->{description} };
        $out .= entries($help->{Positionals}) if $help->{Positionals};
        $out .= entries($help->{Options})     if $help->{Options};
    }
    for my $sub (@{ $help->{Subcommands} // [] }) {
        $out .= command(@path, $sub->[0]);
    }
    return $out;
}

print "[COMMANDS]\n";
print "Each command's own help: \\fBprtutil\\fR \\fICOMMAND\\fR \\fB\\-\\-help\\fR.\n";
print command();
